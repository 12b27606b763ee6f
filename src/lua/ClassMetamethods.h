#pragma once
// The metamethods of registered classes: member lookup and assignment on instances and on class
// tables, constructor calls and the text of an instance. Upvalues as each one says.
#include <lua.hpp>

namespace tilehost::lua::detail {

int InstanceIndex(lua_State* L);
int InstanceNewIndex(lua_State* L);
int StaticIndex(lua_State* L);
int StaticNewIndex(lua_State* L);
int StaticCall(lua_State* L);
int InstanceToString(lua_State* L);

} // namespace tilehost::lua::detail
