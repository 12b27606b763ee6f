#pragma once
// The script-visible surface as text: a listing for people (`tilehost api`) and annotations for
// the Lua language server (`---@class`, `---@field`, `---@param`), both from the registrations.
#include "lua/Docs.h"

#include <string>

namespace tilehost::lua {

std::string DescribeApi(const ApiDocs& docs);
std::string LuaLsAnnotations(const ApiDocs& docs);

} // namespace tilehost::lua
