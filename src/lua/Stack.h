/*
 * Chooses at compile time, by the C++ type, how a value crosses the Lua stack. Optionals, lists
 * and maps call the Convert of their element type, so they can be nested, and lists and maps put
 * the failing place in front of the element's error text. A Push here leaves one value on top,
 * while Is and Get keep the stack height, also when a list or map throws TypeError.
 */
#pragma once
// Conversions between host values and Lua values, one Convert<T> per host type:
//   Push(L, value)   pushes the value
//   Get(L, index)    reads it or throws TypeError ("integer expected, got string")
//   Is(L, index)     whether Get would accept it (overload choice)
//   Name()           the type as script authors see it ("integer", "string[]", "Engine.GameObject")
// Integers are range-checked, byte arrays travel as Lua strings, none is nil, lists and
// dictionaries are tables. Host objects (registered classes) are in Objects.h.
#include "lua/ClassInfo.h"
#include "lua/ErrorBridge.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <lua.hpp>

namespace tilehost::lua {

// Raw bytes; a Lua string on the script side.
using Bytes = std::vector<std::uint8_t>;

// Never returns, so the lines after a failed check can rely on the type being right.
[[noreturn]] void ThrowExpected(lua_State* L, int index, const std::string& expected);

// The general case is a host object by value (Objects.h); the specialisations below cover the
// plain values.
template <class T, class Enable = void> struct Convert;

template <> struct Convert<bool> {
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
    static bool Get(lua_State* L, int i)
    {
        // Lua's own truth test would take any value, with 0 counting as true, so the type is
        // checked first.
        if (!Is(L, i)) ThrowExpected(L, i, "boolean");
        return lua_toboolean(L, i) != 0;
    }
    static std::string Name() { return "boolean"; }
};

template <class T> struct Convert<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Push(lua_State* L, T v)
    {
        // Only an unsigned type as wide as lua_Integer can hold values above its maximum. A cast
        // would turn 2^63 into a negative number, so it is pushed as a float, with a float's
        // precision.
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(lua_Integer)) {
            if (v > static_cast<T>(std::numeric_limits<lua_Integer>::max())) {
                lua_pushnumber(L, static_cast<lua_Number>(v));
                return;
            }
        }
        lua_pushinteger(L, static_cast<lua_Integer>(v));
    }
    static bool Is(lua_State* L, int i)
    {
        int ok = 0;
        lua_Integer v = 0;
        // lua_tointegerx also converts numeric strings. The type test keeps "42" from choosing an
        // integer overload, although Get accepts it.
        if (lua_type(L, i) == LUA_TNUMBER) v = lua_tointegerx(L, i, &ok);
        return ok && InRange(v);
    }
    static T Get(lua_State* L, int i)
    {
        int ok = 0;
        lua_Integer v = lua_tointegerx(L, i, &ok);
        if (!ok) {
            // A number gets here when it has a fraction or lies outside lua_Integer: 3.5 fails,
            // while 3.0 reads as 3.
            if (lua_type(L, i) == LUA_TNUMBER) throw TypeError("number has no integer representation");
            ThrowExpected(L, i, "integer");
        }
        // Checked before the cast, which would otherwise wrap silently: 300 read as an 8-bit
        // unsigned value gives "integer 300 out of range [0, 255]" instead of 44.
        if (!InRange(v))
            throw TypeError("integer " + std::to_string(v) + " out of range [" +
                            std::to_string(std::numeric_limits<T>::min()) + ", " +
                            std::to_string(std::numeric_limits<T>::max()) + "]");
        return static_cast<T>(v);
    }
    static std::string Name() { return "integer"; }

  private:
    static bool InRange(lua_Integer v)
    {
        // The limits are compared as lua_Integer. The maximum of an unsigned type of that width
        // does not fit there, so only the sign is tested for it; narrower unsigned types get both
        // bounds.
        if constexpr (std::is_signed_v<T>)
            return v >= static_cast<lua_Integer>(std::numeric_limits<T>::min()) &&
                   v <= static_cast<lua_Integer>(std::numeric_limits<T>::max());
        else if constexpr (sizeof(T) >= sizeof(lua_Integer))
            return v >= 0;
        else
            return v >= 0 && v <= static_cast<lua_Integer>(std::numeric_limits<T>::max());
    }
};

template <class T> struct Convert<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    // Like Lua's own C functions, a numeric string passes here (overload choice stays strict).
    static T Get(lua_State* L, int i)
    {
        int ok = 0;
        lua_Number v = lua_tonumberx(L, i, &ok);
        if (!ok) ThrowExpected(L, i, "number");
        return static_cast<T>(v);
    }
    static std::string Name() { return "number"; }
};

// Enumerations travel as their numbers.
template <class T> struct Convert<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static void Push(lua_State* L, T v) { Convert<U>::Push(L, static_cast<U>(v)); }
    static bool Is(lua_State* L, int i) { return Convert<U>::Is(L, i); }
    // Only the range of the underlying type is checked, so a number that matches no enumerator
    // still converts.
    static T Get(lua_State* L, int i) { return static_cast<T>(Convert<U>::Get(L, i)); }
    static std::string Name() { return TypeName(typeid(T), "integer"); }
};

template <> struct Convert<std::string> {
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static std::string Get(lua_State* L, int i)
    {
        // Numbers are refused before lua_tolstring sees them, because it would turn the number on
        // the stack into a string in place.
        if (!Is(L, i)) ThrowExpected(L, i, "string");
        size_t n = 0;
        const char* s = lua_tolstring(L, i, &n);
        // Built from the length, so zero bytes inside the string are kept.
        return std::string(s, n);
    }
    static std::string Name() { return "string"; }
};

// Valid while the Lua string stays on the stack (arguments of a host call).
template <> struct Convert<std::string_view> {
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static std::string_view Get(lua_State* L, int i)
    {
        if (!Is(L, i)) ThrowExpected(L, i, "string");
        size_t n = 0;
        const char* s = lua_tolstring(L, i, &n);
        return std::string_view(s, n);
    }
    static std::string Name() { return "string"; }
};

template <> struct Convert<const char*> {
    static void Push(lua_State* L, const char* v)
    {
        // A null pointer goes out as nil, but Get does not take nil back; an optional is the type
        // that accepts both ways.
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
    }
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    // Lua ends its strings with a zero byte, so the view's data serves as a C string. The pointer
    // has the view's lifetime, and a C reader stops at the first zero inside it.
    static const char* Get(lua_State* L, int i) { return Convert<std::string_view>::Get(L, i).data(); }
    static std::string Name() { return "string"; }
};

// The list conversion below leaves out std::uint8_t elements, so three bytes travel as a string of
// length 3, not as a table. Get copies, so its result outlives the Lua string.
template <> struct Convert<Bytes> {
    static void Push(lua_State* L, const Bytes& v)
    {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static Bytes Get(lua_State* L, int i)
    {
        auto s = Convert<std::string_view>::Get(L, i);
        return Bytes(s.begin(), s.end());
    }
    static std::string Name() { return "string"; }
};

// Absent is nil.
template <class T> struct Convert<std::optional<T>> {
    static void Push(lua_State* L, const std::optional<T>& v)
    {
        if (v)
            Convert<T>::Push(L, *v);
        else
            lua_pushnil(L);
    }
    // An argument left off the end of a call counts as absent, just like an explicit nil.
    static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || Convert<T>::Is(L, i); }
    static std::optional<T> Get(lua_State* L, int i)
    {
        if (lua_isnoneornil(L, i)) return std::nullopt;
        // A value of the wrong type still throws; it is not taken as absent.
        return Convert<T>::Get(L, i);
    }
    static std::string Name() { return Convert<T>::Name() + "?"; }
};

// Lists are tables with the elements at 1..n.
template <class T> struct Convert<std::vector<T>, std::enable_if_t<!std::is_same_v<T, std::uint8_t>>> {
    static void Push(lua_State* L, const std::vector<T>& v)
    {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        for (size_t k = 0; k < v.size(); ++k) {
            // Elements of std::vector<bool> are proxy objects, so the value is turned into a real
            // bool first.
            if constexpr (std::is_same_v<T, bool>)
                Convert<bool>::Push(L, static_cast<bool>(v[k]));
            else
                Convert<T>::Push(L, v[k]);
            // Lua lists start at 1, so element 0 goes to key 1. The call pops the element and
            // leaves the table on top.
            lua_rawseti(L, -2, static_cast<lua_Integer>(k + 1));
        }
    }
    // Elements are not looked at, so Is cannot tell two list types apart; a wrong element only
    // shows in Get.
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
    static std::vector<T> Get(lua_State* L, int i)
    {
        if (!Is(L, i)) ThrowExpected(L, i, Name());
        // Each element is pushed above the table, so a relative index such as -1 would then name
        // the element instead.
        i = lua_absindex(L, i);
        std::vector<T> out;
        // Raw length and raw reads run no metamethods. A nil within the length is passed to the
        // element's Get, which decides whether it is an error.
        lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
        out.reserve(static_cast<size_t>(n));
        for (lua_Integer k = 1; k <= n; ++k) {
            lua_rawgeti(L, i, k);
            try {
                out.push_back(Convert<T>::Get(L, -1));
            } catch (const TypeError& e) {
                // The element is dropped before the new error leaves, which keeps the stack level.
                // For integers, {1, "x"} fails with the prefix "element 2: ".
                lua_pop(L, 1);
                throw TypeError("element " + std::to_string(k) + ": " + e.what());
            }
            lua_pop(L, 1);
        }
        return out;
    }
    static std::string Name() { return Convert<T>::Name() + "[]"; }
};

// Dictionaries are tables keyed by strings.
template <class Map> struct ConvertMap {
    using T = typename Map::mapped_type;
    static void Push(lua_State* L, const Map& m)
    {
        lua_createtable(L, 0, static_cast<int>(m.size()));
        for (const auto& [k, v] : m) {
            Convert<std::string>::Push(L, k);
            Convert<T>::Push(L, v);
            // Key and value are popped. A value pushed as nil, such as an empty optional, leaves
            // its key absent from the table.
            lua_rawset(L, -3);
        }
    }
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
    static Map Get(lua_State* L, int i)
    {
        if (!Is(L, i)) ThrowExpected(L, i, Name());
        i = lua_absindex(L, i);
        Map out;
        // A nil key makes lua_next start with the first entry.
        lua_pushnil(L);
        while (lua_next(L, i) != 0) {
            // Keys are not converted, so a list part such as t[1] is refused. Reading a numeric
            // key as a string would also change it in place and confuse lua_next.
            if (lua_type(L, -2) != LUA_TSTRING) {
                std::string type = luaL_typename(L, -2);
                lua_pop(L, 2);
                throw TypeError("table key of type " + type + " where a string was expected");
            }
            // Copied, since the error text below still needs it after the key has been popped.
            std::string key = Convert<std::string>::Get(L, -2);
            try {
                out.emplace(key, Convert<T>::Get(L, -1));
            } catch (const TypeError& e) {
                // Both key and value are still on the stack here, unlike in a list, where there is
                // only the element.
                lua_pop(L, 2);
                throw TypeError("field '" + key + "': " + e.what());
            }
            // Only the value goes; lua_next takes the key left on top to find the next entry, and
            // pushes nothing at the end.
            lua_pop(L, 1);
        }
        return out;
    }
    static std::string Name() { return "table<string, " + Convert<T>::Name() + ">"; }
};

// The two map types differ only in the order in which Push visits the entries, which a Lua table
// does not keep.
template <class T> struct Convert<std::map<std::string, T>> : ConvertMap<std::map<std::string, T>> {
};
template <class T>
struct Convert<std::unordered_map<std::string, T>> : ConvertMap<std::unordered_map<std::string, T>> {
};

// Pushes any number of host values.
template <class... A> void PushAll(lua_State* L, const A&... a)
{
    (Convert<std::decay_t<A>>::Push(L, a), ...);
}

} // namespace tilehost::lua
