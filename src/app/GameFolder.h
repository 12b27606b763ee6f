#pragma once
// A game folder as the commands see it: game.json, the script key and where it came from, the
// folder a run writes to.
#include "engine/frame/Engine.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tilehost::app {

// game.json: "name" (default: the folder's name) and "firstScene" (required); the whole
// document stays in settings.game, unknown keys included. "scriptKey" (the script cipher key,
// which --script-key overrides) is read by GameScriptKey.
void ReadGameFile(const std::filesystem::path& gameDir, engine::EngineSettings& settings);

// The script key of game.json ("scriptKey"), or none when the file has none.
std::optional<std::string> GameScriptKey(const std::filesystem::path& gameDir);

// Sets the script key and where it came from ("game.json", "--script-key"); the warning text
// when it is longer than the 16 bytes the cipher uses, else empty.
std::string UseScriptKey(const std::string& key, const std::string& origin);

// A game's Lua test file (NAME_test.lua): `tilehost test` runs them, `tilehost package` leaves them out.
bool IsGameTestFile(const std::filesystem::path& file);

// The name of the game folder itself ("demo" for "games/demo/").
std::filesystem::path GameFolderName(const std::filesystem::path& gameDir);

// $XDG_DATA_HOME/tilehost/<name>, else ~/.local/share/tilehost/<name>.
std::filesystem::path DefaultRuntimeDir(const std::string& gameName);

} // namespace tilehost::app
