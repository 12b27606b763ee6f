#pragma once
// JSON values as Lua tables, and the built-in module "rapidjson":
//   rapidjson.encode(value [, {pretty = bool, sort_keys = bool}]) → compact text (keys sorted
//       unless sort_keys is false); rapidjson.decode(text) → value (a bad text raises an error
//       with the offset); rapidjson.null; rapidjson.object([t]) / rapidjson.array([t]) mark a
//       table so that it encodes as an object / array even when empty. Decoded objects and arrays
//       carry the same marks, so they encode back as they came.
#include "lua/Stack.h"

#include <rapidjson/document.h>

#include <memory>

namespace tilehost::lua {

// Opens the module (a lua_CFunction for package.preload).
int OpenRapidJson(lua_State* L);

// Pushes a JSON value (null as rapidjson.null).
void PushJson(lua_State* L, const rapidjson::Value& value);
// Reads the Lua value at `index` as JSON; throws TypeError for what JSON cannot hold.
void ReadJson(lua_State* L, int index, rapidjson::Value& out, rapidjson::Document::AllocatorType& allocator);

// JSON objects (and any JSON value) travel as tables.
template <> struct Convert<rapidjson::Document> {
    static void Push(lua_State* L, const rapidjson::Document& d) { PushJson(L, d); }
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
    static rapidjson::Document Get(lua_State* L, int i)
    {
        rapidjson::Document d;
        ReadJson(L, i, d, d.GetAllocator());
        return d;
    }
    static std::string Name() { return "table"; }
};

// A shared JSON object, as host callbacks and events hand them over: none reaches scripts as an
// empty object, so a callback always gets a table; nil from scripts is none.
template <> struct Convert<std::shared_ptr<rapidjson::Document>> {
    static void Push(lua_State* L, const std::shared_ptr<rapidjson::Document>& d);
    static bool Is(lua_State* L, int i) { return lua_isnil(L, i) || lua_type(L, i) == LUA_TTABLE; }
    static std::shared_ptr<rapidjson::Document> Get(lua_State* L, int i);
    static std::string Name() { return "table"; }
};

} // namespace tilehost::lua
