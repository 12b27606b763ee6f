// `tilehost cipher encrypt|decrypt FOLDER --key KEY`: the build-time script folder cipher.
#include "app/Command.h"
#include "app/GameFolder.h"
#include "app/ScriptCipher.h"
#include "engine/core/Error.h"
#include "host/resources/Encrypt.h"

#include <cstdio>

namespace tilehost::app {
namespace {

constexpr const char* kUsage =
    "usage: tilehost cipher encrypt|decrypt FOLDER --key KEY [--force] [--quiet]\n"
    "\n"
    "Enciphers (or deciphers) in place every script file under FOLDER whose path contains\n"
    "\".lua\", subfolders first, with the game's script key. Each file is listed as it is\n"
    "rewritten, then the count; --quiet lists nothing but the count. The walk stops at the\n"
    "first file that cannot be read, written or deciphered, leaving that file as it was.\n"
    "encrypt leaves files that are already enciphered under KEY as they are (counted as\n"
    "skipped); --force enciphers them again. Only the first 16 bytes of KEY count.\n";

struct CipherArgs {
    std::string mode, folder, key;
    bool haveKey = false, quiet = false, force = false;
};

// The first plain word is the mode and the second the folder; options may stand anywhere between
// them.
CipherArgs ParseArgs(const std::vector<std::string>& args)
{
    CipherArgs parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A --key in last place has no value and falls through to the plain words: "encrypt dir
        // --key" fails as an unexpected argument. Whatever follows --key is taken as the key, even
        // if it looks like an option.
        if (args[i] == "--key" && i + 1 < args.size()) {
            parsed.key = args[++i];
            // Kept apart from the key's text, so an empty key still counts as given here.
            parsed.haveKey = true;
        } else if (args[i] == "--quiet") {
            parsed.quiet = true;
        } else if (args[i] == "--force") {
            parsed.force = true;
        } else if (parsed.mode.empty()) {
            parsed.mode = args[i];
        } else if (parsed.folder.empty()) {
            parsed.folder = args[i];
        } else {
            throw Error("unexpected argument '" + args[i] + "'\n" + kUsage);
        }
    }
    if ((parsed.mode != "encrypt" && parsed.mode != "decrypt") || parsed.folder.empty() || !parsed.haveKey)
        throw Error(std::string("expected a mode, a folder and --key\n") + kUsage);
    return parsed;
}

int CipherMain(const std::vector<std::string>& args)
{
    // Looks at every argument before parsing, so help is printed even when the rest of the line is
    // wrong.
    for (const auto& arg : args)
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    const CipherArgs cipher = ParseArgs(args);
    // Neither walk below is passed the key, so it has to be set here before they start. A warning
    // does not stop the run.
    if (const std::string warning = UseScriptKey(cipher.key, "--key"); !warning.empty())
        std::fprintf(stderr, "tilehost cipher: warning: %s\n", warning.c_str());

    int count = 0;
    // Called for each file in both modes, skipped ones included. The note after every 500 files
    // goes to stderr and ignores --quiet, so standard output keeps only the listing and the final
    // count.
    auto progress = [&](const std::filesystem::path& file, const char* what) {
        ++count;
        if (!cipher.quiet) std::printf("%s %s\n", what, file.c_str());
        if (count % 500 == 0) std::fprintf(stderr, "cipher: %d files so far\n", count);
    };
    if (cipher.mode == "encrypt") {
        // The totals printed come from the returned counts, since count itself mixes enciphered
        // and skipped files.
        const CipherCounts counts =
            EncipherScripts(cipher.folder, cipher.force, [&](const auto& file, bool done) {
                progress(file, done ? "enciphered" : "skipped (already enciphered under this key)");
            });
        std::printf("%d script files enciphered, %d skipped\n", counts.enciphered, counts.skipped);
        return 0;
    }
    try {
        host::Encrypt::DeEnAllLua(cipher.folder, [&](const auto& file) { progress(file, "deciphered"); });
    } catch (const Error& e) {
        // Deciphering works in place, so the message adds how many files were already rewritten
        // when the walk stopped.
        throw Error(std::string(e.what()) + " (after " + std::to_string(count) + " files)");
    }
    std::printf("%d script files deciphered\n", count);
    return 0;
}

const Command::Registration kCipher{"cipher", "encipher or decipher a game's script folder", CipherMain};

} // namespace
} // namespace tilehost::app
