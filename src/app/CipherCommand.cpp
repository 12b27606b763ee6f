// `tilehost cipher encrypt|decrypt FOLDER --key KEY`: the build-time script folder cipher.
#include "app/Command.h"
#include "engine/core/Error.h"
#include "host/resources/Encrypt.h"

#include <cstdio>

namespace tilehost::app {
namespace {

constexpr const char* kUsage =
    "usage: tilehost cipher encrypt|decrypt FOLDER --key KEY [--quiet]\n"
    "\n"
    "Enciphers (or deciphers) in place every script file under FOLDER whose path contains\n"
    "\".lua\", subfolders first, with the game's script key. Each file is listed as it is\n"
    "rewritten, then the count; --quiet lists nothing but the count. The walk stops at the\n"
    "first file that cannot be read, written or deciphered, leaving that file as it was.\n";

int CipherMain(const std::vector<std::string>& args)
{
    std::string mode, folder, key;
    bool haveKey = false, quiet = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (args[i] == "--key" && i + 1 < args.size()) {
            key = args[++i];
            haveKey = true;
        } else if (args[i] == "--quiet") {
            quiet = true;
        } else if (mode.empty()) {
            mode = args[i];
        } else if (folder.empty()) {
            folder = args[i];
        } else {
            throw Error("unexpected argument '" + args[i] + "'\n" + kUsage);
        }
    }
    if ((mode != "encrypt" && mode != "decrypt") || folder.empty() || !haveKey)
        throw Error(std::string("expected a mode, a folder and --key\n") + kUsage);

    host::Encrypt::key = key;
    int count = 0;
    auto onFile = [&](const std::filesystem::path& file) {
        ++count;
        if (!quiet) std::printf("%s %s\n", mode == "encrypt" ? "enciphered" : "deciphered", file.c_str());
        if (count % 500 == 0) std::fprintf(stderr, "cipher: %d files so far\n", count);
    };
    try {
        if (mode == "encrypt") host::Encrypt::EnAllLua(folder, onFile);
        else host::Encrypt::DeEnAllLua(folder, onFile);
    } catch (const Error& e) {
        throw Error(std::string(e.what()) + " (after " + std::to_string(count) + " files)");
    }
    std::printf("%d script files %s\n", count, mode == "encrypt" ? "enciphered" : "deciphered");
    return 0;
}

const Command::Registration kCipher{"cipher", "encipher or decipher a game's script folder", CipherMain};

} // namespace
} // namespace tilehost::app
