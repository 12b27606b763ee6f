#pragma once
// Where an archive entry may land: a path relative to the output folder, or nowhere.
#include <filesystem>
#include <optional>
#include <string_view>

namespace tilehost::host {

class ZipTargetPath {
  public:
    // The entry name as a relative path: "\" counts as a separator, leading separators and "."
    // segments are dropped, ".." is resolved. Empty when the name leaves the output folder or
    // starts with a drive ("C:"); an empty path names the output folder itself.
    static std::optional<std::filesystem::path> Resolve(std::string_view entryName);

    // Whether a symbolic link stored as `entryName` and pointing at `linkTarget` stays inside.
    static bool LinkStaysInside(std::string_view entryName, std::string_view linkTarget);
};

} // namespace tilehost::host
