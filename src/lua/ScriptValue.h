#pragma once
// Typed handles of script values: any value, a table, a function. All are ScriptRefs (one
// registry reference, inert after the environment is disposed) and convert to and from Lua.
#include "lua/Objects.h"
#include "lua/Reference.h"
#include "lua/Stack.h"

#include <span>
#include <string>
#include <string_view>

namespace tilehost::lua {

// Restores a stack to its height at construction.
class StackRestore {
  public:
    explicit StackRestore(lua_State* L) : m_state(L), m_top(lua_gettop(L)) {}
    StackRestore(lua_State* L, int top) : m_state(L), m_top(top) {}
    ~StackRestore() { lua_settop(m_state, m_top); }
    StackRestore(const StackRestore&) = delete;
    StackRestore& operator=(const StackRestore&) = delete;

  private:
    lua_State* m_state;
    int m_top;
};

// Any script value that the host keeps and hands back untouched (untyped "object" parameters).
class ScriptValue : public ScriptRef {
  public:
    using ScriptRef::ScriptRef;
    // The Lua type name ("table", "number", ...); "nil" when released or disposed.
    std::string TypeName() const;
};

class ScriptFunction;

class ScriptTable : public ScriptRef {
  public:
    using ScriptRef::ScriptRef;

    template <class T> T Get(std::string_view key) const
    {
        lua_State* L = PushField(key);
        StackRestore restore(L, lua_gettop(L) - 1);
        try {
            return Convert<T>::Get(L, -1);
        } catch (const TypeError& e) {
            throw TypeError("field '" + std::string(key) + "': " + e.what());
        }
    }

    template <class T> void Set(std::string_view key, const T& value) const
    {
        lua_State* L = Push("script table");
        lua_pop(L, 1);
        StackRestore restore(L);
        Convert<T>::Push(L, value);
        SetFieldFromTop(key);
    }

    // Whether the field is neither nil nor absent.
    bool Has(std::string_view key) const;

    // table[name] for each of `names` (as many as `out` has), read in one protected call with
    // metamethods run. A field holding a function fills its place in `out` with a handle sharing
    // the environment's one reference to that function; any other value leaves it empty.
    void GetFunctions(std::span<const char* const> names, std::span<ScriptFunction> out) const;

    // Pushes table[key] (metamethods run protected: their errors become ScriptError).
    lua_State* PushField(std::string_view key) const;

  private:
    // table[key] = the value on top of the table's environment stack, which stays pushed.
    void SetFieldFromTop(std::string_view key) const;
};

class ScriptFunction : public ScriptRef {
  public:
    using ScriptRef::ScriptRef;
};

template <> struct Convert<ScriptValue> {
    static void Push(lua_State* L, const ScriptValue& v)
    {
        if (v.IsValid())
            v.PushOnto(L);
        else
            lua_pushnil(L);
    }
    static bool Is(lua_State*, int) { return true; }
    static ScriptValue Get(lua_State* L, int i)
    {
        return lua_isnoneornil(L, i) ? ScriptValue() : ScriptValue(L, i);
    }
    static std::string Name() { return "any"; }
};

template <class Handle, int LuaType> struct ConvertRef {
    static void Push(lua_State* L, const Handle& v)
    {
        if (v.IsValid())
            v.PushOnto(L);
        else
            lua_pushnil(L);
    }
    static bool Is(lua_State* L, int i) { return lua_isnil(L, i) || lua_type(L, i) == LuaType; }
    static Handle Get(lua_State* L, int i)
    {
        if (lua_isnoneornil(L, i)) return Handle();
        if (lua_type(L, i) != LuaType) ThrowExpected(L, i, lua_typename(L, LuaType));
        return Handle(L, i);
    }
    static std::string Name() { return LuaType == LUA_TTABLE ? "table" : "function"; }
};

template <> struct Convert<ScriptTable> : ConvertRef<ScriptTable, LUA_TTABLE> {
};
template <> struct Convert<ScriptFunction> : ConvertRef<ScriptFunction, LUA_TFUNCTION> {
};

} // namespace tilehost::lua
