/*
 * Maps dotted module names to .lua files in a list of folders, checking each name before it
 * becomes part of a path.
 */
#include "lua/FolderModules.h"

#include "engine/core/Files.h"

#include <algorithm>
#include <cctype>

namespace tilehost::lua {

bool IsModuleName(const std::string& name)
{
    // Refuses empty parts, so "a..b" and ".a" fail and each dot left stands between two words.
    if (name.empty() || name.front() == '.' || name.back() == '.' || name.find("..") != std::string::npos)
        return false;
    // The cast is needed because isalnum is undefined for negative char values.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
    return true;
}

Environment::ModuleLoader FolderModuleLoader(std::vector<std::filesystem::path> folders)
{
    return
        [folders = std::move(folders)](const std::string& name) -> std::optional<Environment::ModuleSource> {
            if (!IsModuleName(name)) return std::nullopt;
            std::string relative = name;
            std::replace(relative.begin(), relative.end(), '.', '/');
            // Folder order decides: if two folders hold a/b.lua, "a.b" loads from the earlier one.
            for (const auto& folder : folders) {
                const std::filesystem::path path = folder / (relative + ".lua");
                if (std::filesystem::is_regular_file(path))
                    return Environment::ModuleSource{engine::ReadFileText(path),
                                                     "@" + path.lexically_normal().string()};
            }
            return std::nullopt;
        };
}

} // namespace tilehost::lua
