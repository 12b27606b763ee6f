/*
 * Reads a game's settings and script key from game.json and derives the folder names a run needs.
 * The file is parsed afresh for settings and again for the key, and both go through the same
 * string lookup, which tells a missing key (none) from one of the wrong type (an error). The key
 * itself ends up in static state of the cipher class, so it has to be set before scripts are
 * enciphered with it.
 */
#include "app/GameFolder.h"

#include "engine/core/Error.h"
#include "engine/core/Files.h"
#include "engine/scene/ObjectTemplate.h"
#include "host/resources/Encrypt.h"

#include <cctype>
#include <cstdlib>

namespace tilehost::app {

namespace fs = std::filesystem;

namespace {
rapidjson::Document ParseGameFile(const fs::path& gameDir)
{
    const fs::path path = gameDir / "game.json";
    auto game = engine::ParseJsonDocument(engine::ReadFileText(path), path.string());
    if (!game.IsObject()) throw Error(path.string() + ": expected a JSON object");
    return game;
}

std::optional<std::string> Text(const rapidjson::Document& game, const fs::path& gameDir, const char* key)
{
    auto it = game.FindMember(key);
    if (it == game.MemberEnd()) return std::nullopt;
    if (!it->value.IsString())
        throw Error((gameDir / "game.json").string() + ": \"" + key + "\" must be a string");
    return std::string(it->value.GetString(), it->value.GetStringLength());
}
} // namespace

void ReadGameFile(const fs::path& gameDir, engine::EngineSettings& settings)
{
    settings.game = ParseGameFile(gameDir);
    settings.gameName = Text(settings.game, gameDir, "name").value_or("");
    settings.firstScene = Text(settings.game, gameDir, "firstScene").value_or("");
    // A missing name and an empty one are treated alike.
    if (settings.gameName.empty()) settings.gameName = GameFolderName(gameDir).string();
    if (settings.firstScene.empty())
        throw Error((gameDir / "game.json").string() + ": \"firstScene\" names no scene");
}

std::optional<std::string> GameScriptKey(const fs::path& gameDir)
{
    // The parsed document is a temporary, so Text must return a copy of the string, not a view
    // into it.
    return Text(ParseGameFile(gameDir), gameDir, "scriptKey");
}

std::string UseScriptKey(const std::string& key, const std::string& origin)
{
    host::Encrypt::key = key;
    host::Encrypt::keyOrigin = origin;
    if (key.size() <= 16) return {};
    return "the script key from " + origin + " is " + std::to_string(key.size()) +
           " bytes long; only its first 16 bytes count";
}

bool IsGameTestFile(const fs::path& file)
{
    constexpr std::string_view suffix = "_test.lua";
    const std::string name = file.filename().string();
    // The strict comparison leaves out a file called just "_test.lua", which has no NAME part.
    return name.size() > suffix.size() && name.ends_with(suffix);
}

fs::path GameFolderName(const fs::path& gameDir)
{
    fs::path folder = fs::absolute(gameDir).lexically_normal();
    // A trailing slash survives normalising as an empty last element, so the parent is the folder
    // itself.
    if (folder.filename().empty()) folder = folder.parent_path(); // "games/demo/"
    return folder.filename();
}

fs::path DefaultRuntimeDir(const std::string& gameName)
{
    // The game name becomes one folder name, never a path.
    std::string folder;
    // "My Game: 2" becomes "My_Game__2". The cast matters because isalnum is undefined for
    // negative char values.
    for (char c : gameName)
        folder += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') ? c : '_';
    if (folder.empty() || folder == "." || folder == "..") folder = "game";
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "tilehost" / folder;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "tilehost" / folder;
    return fs::temp_directory_path() / "tilehost" / folder;
}

} // namespace tilehost::app
