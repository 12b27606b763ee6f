#pragma once
// The resources packaged with a game: files under GAME_DIR/Resources/, each named by its path
// relative to that folder without its last extension ("ui/login" for ui/login.json). The exact
// file name matches as well ("LuaScripts/main.lua" for that very file) and wins over a longer one.
//
// Two files that differ only in extension ("ui/bg.png" and "ui/bg.json") make their common name
// ambiguous: a lookup fails with an error naming both, unless the caller's list of extensions
// leaves only one. Names are matched case-sensitively, like the file system.
#include "engine/assets/TextAsset.h"
#include "engine/core/Files.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tilehost::engine {

class PackagedResources {
  public:
    explicit PackagedResources(std::filesystem::path root) : m_root(std::move(root)) {}

    const std::filesystem::path& Root() const { return m_root; }

    // The file named by `name`, none when there is none. `extensions` (without the dot, compared
    // without case) keeps only files of those kinds; empty keeps every file. Throws tilehost::Error
    // for a name that is empty, absolute or climbs out with "..", and for an ambiguous name.
    std::optional<std::filesystem::path> Find(std::string_view name,
                                              const std::vector<std::string_view>& extensions = {}) const;

    // The text asset of that name (any file), none when there is none. Throws tilehost::Error as
    // Find does, and when the file exists but cannot be read.
    std::shared_ptr<TextAsset> LoadTextAsset(std::string_view name) const;

  private:
    std::filesystem::path m_root;
};


} // namespace tilehost::engine
