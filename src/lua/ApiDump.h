#pragma once
// The script-visible surface as text: a listing for people (`tilehost api`) and annotations for
// the Lua language server (`---@class`, `---@field`, `---@param`), both from the registrations.
#include "lua/Docs.h"

#include <string>

namespace tilehost::lua {

std::string DescribeApi(const ApiDocs& docs);
// Without the file header ("---@meta", "Host = {}"), for a further section of the same file.
std::string LuaLsAnnotations(const ApiDocs& docs, bool fileHeader = true);

} // namespace tilehost::lua
