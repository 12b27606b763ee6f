#pragma once
// A module loader for Environment::SetModuleLoader that finds `require("a.b.c")` as a/b/c.lua in
// the first of a list of folders that has it. Names are dotted words (letters, digits, '_'), so
// a require can never leave those folders.
#include "lua/Environment.h"

#include <filesystem>
#include <vector>

namespace tilehost::lua {

bool IsModuleName(const std::string& name);

Environment::ModuleLoader FolderModuleLoader(std::vector<std::filesystem::path> folders);

} // namespace tilehost::lua
