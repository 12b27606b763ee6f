/*
 * Converts between Lua values and rapidjson trees by two recursions. PushJsonAt builds Lua values
 * from a tree, and ReadAt with ReadTable builds a tree from Lua values; encode, decode, PushJson
 * and ReadJson are entries to them. The two directions agree through addresses: metatables kept in
 * the registry under kObjectMark and kArrayMark tell objects from arrays, and kNull's address
 * stands for null. Both recursions count depth from 0 and throw past kMaxDepth.
 */
#include "lua/Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tilehost::lua {

namespace {
// Registry keys of the marks; rapidjson.null is a light userdata of kNull's address.
const char kObjectMark = 0;
const char kArrayMark = 0;
const char kNull = 0;
constexpr int kMaxDepth = 200;

enum class Shape { None, Object, Array };

// Leaves the mark's metatable on the stack, making it on first use. Keeping that one table in the
// registry is what lets ShapeOf recognise a mark by raw equality.
void PushMark(lua_State* L, const char* mark)
{
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, mark) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, mark == &kObjectMark ? "object" : "array");
    lua_setfield(L, -2, "__jsontype");
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, mark);
}

// Leaves the stack as it found it. A metatable that is neither mark gives None, so the table's
// keys decide its shape.
Shape ShapeOf(lua_State* L, int index)
{
    if (!lua_getmetatable(L, index)) return Shape::None;
    Shape shape = Shape::None;
    PushMark(L, &kObjectMark);
    if (lua_rawequal(L, -1, -2)) shape = Shape::Object;
    lua_pop(L, 1);
    PushMark(L, &kArrayMark);
    if (lua_rawequal(L, -1, -2)) shape = Shape::Array;
    lua_pop(L, 2);
    return shape;
}

void Mark(lua_State* L, const char* mark)
{
    PushMark(L, mark);
    lua_setmetatable(L, -2);
}

void PushJsonAt(lua_State* L, const rapidjson::Value& v, int depth)
{
    if (depth > kMaxDepth) throw TypeError("JSON nesting deeper than " + std::to_string(kMaxDepth));
    luaL_checkstack(L, 4, "JSON value");
    switch (v.GetType()) {
    case rapidjson::kNullType:
        // Not nil, because storing nil in a Lua table would drop the member or leave a hole in the
        // list.
        lua_pushlightuserdata(L, const_cast<char*>(&kNull));
        break;
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
        lua_pushboolean(L, v.GetBool());
        break;
    case rapidjson::kNumberType:
        // An integer beyond int64, such as 9223372036854775808, becomes a Lua float, and so does
        // 1.0.
        if (v.IsInt64())
            lua_pushinteger(L, v.GetInt64());
        else
            lua_pushnumber(L, v.GetDouble());
        break;
    case rapidjson::kStringType:
        lua_pushlstring(L, v.GetString(), v.GetStringLength());
        break;
    case rapidjson::kArrayType: {
        lua_createtable(L, static_cast<int>(v.Size()), 0);
        lua_Integer k = 0;
        for (const auto& item : v.GetArray()) {
            PushJsonAt(L, item, depth + 1);
            lua_rawseti(L, -2, ++k);
        }
        Mark(L, &kArrayMark);
        break;
    }
    case rapidjson::kObjectType:
        lua_createtable(L, 0, static_cast<int>(v.MemberCount()));
        for (const auto& m : v.GetObject()) {
            lua_pushlstring(L, m.name.GetString(), m.name.GetStringLength());
            PushJsonAt(L, m.value, depth + 1);
            // When a name repeats, the later value wins: {"a":1,"a":2} becomes a table with a = 2.
            lua_rawset(L, -3);
        }
        Mark(L, &kObjectMark);
        break;
    }
}

struct ReadOptions {
    bool sortKeys = true;
};

void ReadAt(lua_State* L, int index, rapidjson::Value& out, rapidjson::Document::AllocatorType& a,
            const ReadOptions& options, int depth);

// A table with exactly the keys 1..n (n ≥ 1) is a list.
bool IsList(lua_State* L, int index, lua_Integer& n)
{
    n = 0;
    lua_Integer count = 0;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        lua_pop(L, 1);
        if (!lua_isinteger(L, -1) || lua_tointeger(L, -1) < 1) {
            lua_pop(L, 1);
            return false;
        }
        n = std::max(n, lua_tointeger(L, -1));
        ++count;
    }
    // Distinct integer keys from 1 up fill 1..n exactly when their count equals the largest: keys
    // 1, 2, 4 give count 3 and n 4, so an object. An empty table has count 0 and is an object too.
    return count > 0 && count == n;
}

// Integers do not go through lua_tolstring, which would turn the key on the stack into a string
// and upset ReadTable's lua_next loop.
std::string KeyText(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TSTRING) {
        size_t len = 0;
        const char* s = lua_tolstring(L, index, &len);
        return std::string(s, len);
    }
    if (lua_isinteger(L, index)) return std::to_string(lua_tointeger(L, index));
    throw TypeError(std::string("cannot encode a table key of type ") + luaL_typename(L, index));
}

void ReadTable(lua_State* L, int index, rapidjson::Value& out, rapidjson::Document::AllocatorType& a,
               const ReadOptions& options, int depth)
{
    luaL_checkstack(L, 8, "JSON value"); // each level of nesting holds a few slots
    Shape shape = ShapeOf(L, index);
    lua_Integer n = 0;
    // A mark outranks the keys: {1, 2} marked as an object encodes as {"1":1,"2":2}. IsList runs
    // only for unmarked tables, so a marked array takes its length from lua_rawlen.
    bool list = shape == Shape::Array || (shape == Shape::None && IsList(L, index, n));
    if (list) {
        if (shape == Shape::Array) n = static_cast<lua_Integer>(lua_rawlen(L, index));
        out.SetArray();
        out.Reserve(static_cast<rapidjson::SizeType>(n), a);
        for (lua_Integer k = 1; k <= n; ++k) {
            lua_rawgeti(L, index, k);
            rapidjson::Value item;
            ReadAt(L, lua_gettop(L), item, a, options, depth + 1);
            lua_pop(L, 1);
            out.PushBack(item, a);
        }
        return;
    }
    // Keys go to a scratch list first: the stack must stay as lua_next wants it.
    int base = lua_gettop(L);
    // The list keeps the keys themselves, since their text cannot always look them up: integer key
    // 10 has the text "10", which is a different key in Lua.
    lua_newtable(L);
    int scratch = lua_gettop(L);
    std::vector<std::pair<std::string, lua_Integer>> keys; // key text, slot in the scratch list
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        lua_pop(L, 1);
        keys.emplace_back(KeyText(L, -1), static_cast<lua_Integer>(keys.size() + 1));
        // lua_rawseti pops its value, so it gets a copy and the original stays for lua_next.
        lua_pushvalue(L, -1);
        lua_rawseti(L, scratch, keys.back().second);
    }
    // Sorting is by text, so "10" comes before "9". Unsorted members keep the order of lua_next,
    // which Lua leaves unspecified.
    if (options.sortKeys) std::sort(keys.begin(), keys.end());
    out.SetObject();
    for (const auto& [text, slot] : keys) {
        lua_rawgeti(L, scratch, slot);
        lua_rawget(L, index);
        rapidjson::Value item;
        ReadAt(L, lua_gettop(L), item, a, options, depth + 1);
        lua_pop(L, 1);
        out.AddMember(rapidjson::Value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), a), item,
                      a);
    }
    lua_settop(L, base);
}

void ReadAt(lua_State* L, int index, rapidjson::Value& out, rapidjson::Document::AllocatorType& a,
            const ReadOptions& options, int depth)
{
    // Scalars count as a level too: an empty table at depth 200 passes, while an element inside it
    // would be at 201 and throw.
    if (depth > kMaxDepth)
        throw TypeError("cannot encode a value nested deeper than " + std::to_string(kMaxDepth) +
                        " (a table that contains itself?)");
    switch (lua_type(L, index)) {
    case LUA_TNIL:
        out.SetNull();
        break;
    case LUA_TBOOLEAN:
        out.SetBool(lua_toboolean(L, index) != 0);
        break;
    case LUA_TNUMBER:
        if (lua_isinteger(L, index)) {
            out.SetInt64(lua_tointeger(L, index));
        } else {
            double d = lua_tonumber(L, index);
            if (!std::isfinite(d)) throw TypeError("cannot encode a number that is not finite");
            out.SetDouble(d);
        }
        break;
    case LUA_TSTRING: {
        size_t len = 0;
        const char* s = lua_tolstring(L, index, &len);
        // Copying into the allocator keeps the tree independent of Lua's collector, and the
        // explicit length preserves embedded zero bytes.
        out.SetString(s, static_cast<rapidjson::SizeType>(len), a);
        break;
    }
    case LUA_TLIGHTUSERDATA:
        if (lua_touserdata(L, index) == &kNull) {
            out.SetNull();
            break;
        }
        [[fallthrough]];
    default:
        if (lua_type(L, index) != LUA_TTABLE)
            throw TypeError(std::string("cannot encode a ") + luaL_typename(L, index));
        ReadTable(L, index, out, a, options, depth);
    }
}

int Encode(lua_State* L)
{
    return Guard(L, [&] {
        ReadOptions options;
        bool pretty = false;
        if (lua_istable(L, 2)) {
            lua_getfield(L, 2, "pretty");
            pretty = lua_toboolean(L, -1) != 0;
            lua_getfield(L, 2, "sort_keys");
            if (!lua_isnil(L, -1)) options.sortKeys = lua_toboolean(L, -1) != 0;
            lua_pop(L, 2);
        }
        // Drops the options, or adds a nil when there was no argument, so that encode() returns
        // "null".
        lua_settop(L, 1);
        rapidjson::Document d;
        ReadAt(L, 1, d, d.GetAllocator(), options, 0);
        rapidjson::StringBuffer buffer;
        if (pretty) {
            rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
            d.Accept(w);
        } else {
            rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
            d.Accept(w);
        }
        lua_pushlstring(L, buffer.GetString(), buffer.GetSize());
        return 1;
    });
}

int Decode(lua_State* L)
{
    return Guard(L, [&] {
        auto text = Convert<std::string_view>::Get(L, 1);
        // The iterative parser does not recurse on nested text, so kMaxDepth comes into play only
        // afterwards, in PushJsonAt.
        rapidjson::Document d;
        // Full precision: the default fast path may be off by one unit, so numbers would drift.
        d.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag>(text.data(),
                                                                                     text.size());
        if (d.HasParseError())
            throw Error("rapidjson.decode: " + std::string(rapidjson::GetParseError_En(d.GetParseError())) +
                        " at offset " + std::to_string(d.GetErrorOffset()));
        PushJsonAt(L, d, 0);
        return 1;
    });
}

// Marks the caller's own table, not a copy, and replaces any metatable it had. Mark expects the
// table on top, hence the lua_settop that drops further arguments.
int MarkWith(lua_State* L, const char* mark)
{
    if (lua_isnoneornil(L, 1)) {
        lua_settop(L, 0);
        lua_newtable(L);
    } else {
        luaL_checktype(L, 1, LUA_TTABLE);
        lua_settop(L, 1);
    }
    Mark(L, mark);
    return 1;
}

int Object(lua_State* L)
{
    return MarkWith(L, &kObjectMark);
}

int Array(lua_State* L)
{
    return MarkWith(L, &kArrayMark);
}
} // namespace

int OpenRapidJson(lua_State* L)
{
    const luaL_Reg functions[] = {
        {"encode", Encode}, {"decode", Decode}, {"object", Object}, {"array", Array}, {nullptr, nullptr}};
    luaL_newlib(L, functions);
    // This is the address PushJsonAt pushes, so a decoded null compares equal to rapidjson.null.
    lua_pushlightuserdata(L, const_cast<char*>(&kNull));
    lua_setfield(L, -2, "null");
    return 1;
}

void PushJson(lua_State* L, const rapidjson::Value& value)
{
    PushJsonAt(L, value, 0);
}

void ReadJson(lua_State* L, int index, rapidjson::Value& out, rapidjson::Document::AllocatorType& allocator)
{
    // The index is made absolute because the recursion pushes onto the stack, which would change
    // what -1 refers to.
    ReadAt(L, lua_absindex(L, index), out, allocator, ReadOptions{}, 0);
}

void Convert<std::shared_ptr<rapidjson::Document>>::Push(lua_State* L,
                                                         const std::shared_ptr<rapidjson::Document>& d)
{
    if (d) {
        PushJson(L, *d);
    } else {
        // One empty document can serve every call, as each push builds a new table from it.
        static const rapidjson::Document s_empty(rapidjson::kObjectType);
        PushJson(L, s_empty);
    }
}

// The nodes come from the document's own allocator, so the returned pointer keeps the whole tree
// alive. A null pointer does not survive a round trip: Push makes it an empty table, which is read
// here as an empty object.
std::shared_ptr<rapidjson::Document> Convert<std::shared_ptr<rapidjson::Document>>::Get(lua_State* L, int i)
{
    if (lua_isnoneornil(L, i)) return nullptr;
    auto d = std::make_shared<rapidjson::Document>();
    ReadJson(L, i, *d, d->GetAllocator());
    return d;
}

} // namespace tilehost::lua
