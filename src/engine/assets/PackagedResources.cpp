/*
 * Maps resource names to files below the root folder and reads text assets from them. Find first
 * rejects names that could point outside the root, then tries the exact file name, and only then
 * scans the parent folder for files that add one extension to the name. LoadTextAsset builds on
 * Find without an extension filter. Nothing is cached here, so each call looks at the disk again.
 */
#include "engine/assets/PackagedResources.h"

#include "engine/core/Error.h"

#include <algorithm>
#include <strings.h>

namespace fs = std::filesystem;

namespace tilehost::engine {

namespace {

void CheckName(std::string_view name)
{
    const std::string shown = "\"" + std::string(name) + "\"";
    if (name.empty()) throw Error("Resources: empty resource name");
    // System calls take NUL-terminated paths, so the part after a NUL would be dropped and another
    // file looked up.
    if (name.find('\0') != std::string_view::npos) throw Error("Resources: NUL in resource name " + shown);
    const fs::path path(name);
    // Joining an absolute path with operator/ would discard m_root altogether.
    if (path.is_absolute() || path.has_root_path())
        throw Error("Resources: resource name " + shown + " is absolute");
    // Compared part by part: "a..b" passes, while "a/../b" is refused even though it would stay
    // inside.
    for (const auto& part : path) {
        if (part == "..") throw Error("Resources: resource name " + shown + " leaves the resources folder");
    }
}

bool HasExtension(const std::string& extension, const std::vector<std::string_view>& extensions)
{
    if (extensions.empty()) return true;
    return std::any_of(extensions.begin(), extensions.end(), [&](std::string_view wanted) {
        // Sizes are compared first because strncasecmp looks at no more than the given length;
        // "PNG" matches "png".
        return wanted.size() == extension.size() &&
               strncasecmp(wanted.data(), extension.data(), wanted.size()) == 0;
    });
}

bool IsFile(const fs::path& path)
{
    // With an error code, a missing or unreadable path gives false instead of an exception.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

} // namespace

std::optional<fs::path> PackagedResources::Find(std::string_view name,
                                                const std::vector<std::string_view>& extensions) const
{
    CheckName(name);
    const fs::path wanted = m_root / fs::path(name);
    const std::string leaf = wanted.filename().string();
    // A name ending in a slash, such as "ui/", has no last part and finds nothing.
    if (leaf.empty()) return std::nullopt;

    const std::string exactExtension = wanted.has_extension() ? wanted.extension().string().substr(1) : "";
    if (IsFile(wanted) && HasExtension(exactExtension, extensions)) return wanted;

    std::vector<fs::path> matches;
    std::error_code error;
    // A missing parent folder sets the error, so the loop is skipped and the result is none.
    for (fs::directory_iterator it(wanted.parent_path(), error), end; !error && it != end;
         it.increment(error)) {
        const std::string file = it->path().filename().string();
        // For leaf "bg", "bg.png" passes with extension "png"; "bg." is too short and "bg2.png"
        // has no dot at index 2. The next test drops "bg.tar.gz", whose remainder holds a second
        // dot.
        if (file.size() <= leaf.size() + 1 || !file.starts_with(leaf) || file[leaf.size()] != '.') continue;
        const std::string extension = file.substr(leaf.size() + 1);
        if (extension.find('.') != std::string::npos || !HasExtension(extension, extensions)) continue;
        if (IsFile(it->path())) matches.push_back(it->path());
    }
    if (matches.empty()) return std::nullopt;
    if (matches.size() > 1) {
        // Directory order is unspecified; sorting keeps the message the same from run to run.
        std::sort(matches.begin(), matches.end());
        std::string list;
        for (const auto& match : matches)
            list += (list.empty() ? "" : ", ") + match.filename().string();
        throw Error("Resources: resource name \"" + std::string(name) + "\" is ambiguous: " + list);
    }
    return matches.front();
}

std::shared_ptr<TextAsset> PackagedResources::LoadTextAsset(std::string_view name) const
{
    const auto path = Find(name);
    if (!path) return nullptr;
    return std::make_shared<TextAsset>(std::string(name), ReadFileBytes(*path));
}

} // namespace tilehost::engine
