// `tilehost new GAME_DIR`: a small game that runs as it is, to start from.
#include "app/Command.h"
#include "app/HostApi.h"
#include "app/Skeleton.h"
#include "engine/core/Error.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace tilehost::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = R"(usage: tilehost new GAME_DIR

Writes a small game that runs as it is into GAME_DIR (which must be new or empty):
  game.json                       name, first scene and a fresh script key
  Scenes/Main.json                "DOV" with the boot component main and one script component
  Scripts/engine/LuaCSBridge.lua  the bootstrap: a small class system and the component hooks
  Scripts/game/Game.lua           the script component (Server.lua talks to server/)
  server/                         the development server (tilehost serve GAME_DIR/server)
  .luarc.json, .tilehost/host.lua the editor's view of Host (Lua language server annotations)
Then: tilehost run GAME_DIR --watch
)";

// A six-digit key, as the cipher's users expect; the cipher uses at most 16 bytes of a key.
std::string FreshScriptKey()
{
    // Digits are drawn one by one as characters, so leading zeros survive: 0, 0, 4, 2, 1, 7 gives
    // "004217", still six long.
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 9);
    std::string key;
    for (int i = 0; i < 6; ++i)
        key += static_cast<char>('0' + digit(device));
    return key;
}

// The text as the inside of a JSON string.
std::string JsonText(const std::string& text)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    // The writer escapes the text and puts quotes around it; the first and last characters are cut
    // off again. For a"b the writer gives "a\"b", six characters, and the middle four, a\"b, are
    // returned.
    const std::string quoted = buffer.GetString();
    return quoted.substr(1, quoted.size() - 2);
}

std::string Fill(std::string text, const std::string& name, const std::string& key)
{
    // The search resumes behind the inserted value, so a folder name that itself contains @NAME@
    // is not expanded again, which would never end. The name is escaped for JSON; the key needs no
    // escaping, being digits only.
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"@NAME@", JsonText(name)}, {"@KEY@", key}})
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    return text;
}

void WriteFile(const fs::path& path, const std::string& text)
{
    // An ofstream does not create folders, so the parents must exist before it opens.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes what is still buffered, so the check after it also catches a write that
    // fails only at the end, as on a full disk.
    out.close();
    if (!out) throw Error("cannot write " + path.string());
}

int NewMain(const std::vector<std::string>& args)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        throw Error(std::string("expected one game folder\n") + kUsage);
    const fs::path game = args[0];
    std::error_code ec;
    // A path that exists passes only as a folder known to be empty. With an error code is_empty
    // answers false on failure, so a folder that cannot be read is refused too.
    if (fs::exists(game, ec) && !(fs::is_directory(game, ec) && fs::is_empty(game, ec)))
        throw Error(game.string() + " already exists and is not an empty folder; nothing was written");

    // The name comes from the absolute path, so that "." works as well: in /work/demo it
    // normalizes to /work/demo/, whose filename is empty because of the final slash, and the
    // parent step then leaves /work/demo and the name demo.
    fs::path folder = fs::absolute(game).lexically_normal();
    if (folder.filename().empty()) folder = folder.parent_path();
    const std::string name = folder.filename().string();
    // Drawn once, outside the loop, so that all the files filled in below carry the same key.
    const std::string key = FreshScriptKey();
    for (const SkeletonFile& file : SkeletonFiles())
        WriteFile(game / file.path, Fill(file.text, name, key));
    WriteFile(game / ".tilehost" / "host.lua", HostApiAnnotations());
    std::printf("created the game %s in %s\n\nrun it, reloading on every edit of its scripts:\n"
                "  tilehost run %s --watch\n",
                name.c_str(), game.c_str(), game.c_str());
    return 0;
}

const Command::Registration kNew{"new", "write a small game that runs as it is (tilehost new GAME_DIR)",
                                 NewMain};

} // namespace
} // namespace tilehost::app
