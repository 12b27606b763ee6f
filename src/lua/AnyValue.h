#pragma once
// Conversions for parameters that are not one fixed type:
//   std::any        an untyped value ("object" parameters, emit and notify arguments): nil,
//                   booleans, numbers (integers stay integers), strings, lists of untyped values,
//                   JSON objects, script values (handed back untouched) and the host kinds a
//                   bind function declares with Registry::UntypedKind<T>()
//   VarArgs<T>      every argument from its position on, each as T (variable argument lists)
//   std::variant    the first alternative whose type fits (overload-style choice); std::monostate
//                   is nil
//   ObjectIdentity  any value by identity: a host object by its address, a script value by its own
//   Text            a string, or any value as tostring() gives it
#include "lua/Json.h"
#include "lua/Objects.h"
#include "lua/ScriptValue.h"

#include "engine/scene/Handle.h"

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

namespace tilehost::lua {

// How values of one host type travel through untyped slots; Registry::UntypedKind<T>() makes one.
struct UntypedKind {
    const std::type_info* type;
    void (*push)(lua_State* L, const std::any& value); // value holds a T
    bool (*is)(lua_State* L, int index);               // the Lua value is a T
    std::any (*get)(lua_State* L, int index);          // reads it as a T
};

// The untyped kinds declared with the environment of L.
const std::vector<UntypedKind>& UntypedKindsOf(lua_State* L);

// Reads an untyped value a script gave as T, when it is a script value (a table that stands for
// a JSON object, say); other values are left as they are.
template <class T> void ReadUntypedAs(std::any& value)
{
    const auto* script = std::any_cast<ScriptValue>(&value);
    if (script == nullptr || !script->IsValid()) return;
    lua_State* L = script->Push("script value");
    StackRestore restore(L, lua_gettop(L) - 1);
    value = Convert<T>::Get(L, -1);
}

template <> struct Convert<std::any> {
    static void Push(lua_State* L, const std::any& value);
    static bool Is(lua_State*, int) { return true; }
    static std::any Get(lua_State* L, int index);
    static std::string Name() { return "any"; }
};

// Scene objects held weakly: nil once destroyed.
template <class T> struct Convert<engine::Handle<T>> {
    static void Push(lua_State* L, const engine::Handle<T>& h) { PushObject(L, h.Get()); }
    static bool Is(lua_State* L, int i) { return Convert<T*>::Is(L, i); }
    static engine::Handle<T> Get(lua_State* L, int i) { return engine::Handle<T>(ToObject<T>(L, i)); }
    static std::string Name() { return Convert<T*>::Name(); }
};

template <class T> struct VarArgs {
    std::vector<T> values;
};

template <class T> struct Convert<VarArgs<T>> {
    static constexpr bool kRest = true; // takes every argument from its position on
    static bool Is(lua_State* L, int i)
    {
        for (int k = i; k <= lua_gettop(L); ++k)
            if (!Convert<T>::Is(L, k)) return false;
        return true;
    }
    static VarArgs<T> Get(lua_State* L, int i)
    {
        VarArgs<T> out;
        for (int k = i; k <= lua_gettop(L); ++k)
            out.values.push_back(Convert<T>::Get(L, k));
        return out;
    }
    static std::string Name() { return Convert<T>::Name() + "..."; }
};

// nil, as the "nothing" alternative of a variant.
template <> struct Convert<std::monostate> {
    static void Push(lua_State* L, std::monostate) { lua_pushnil(L); }
    static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i); }
    static std::monostate Get(lua_State* L, int i)
    {
        if (!Is(L, i)) ThrowExpected(L, i, "nil");
        return {};
    }
    static std::string Name() { return "nil"; }
};

template <class... T> struct Convert<std::variant<T...>> {
    using V = std::variant<T...>;
    static void Push(lua_State* L, const V& v)
    {
        std::visit([L](const auto& x) { Convert<std::decay_t<decltype(x)>>::Push(L, x); }, v);
    }
    static bool Is(lua_State* L, int i) { return (Convert<T>::Is(L, i) || ...); }
    static V Get(lua_State* L, int i)
    {
        std::optional<V> out;
        if (!(TryGet<T>(L, i, out) || ...)) ThrowExpected(L, i, Name());
        return std::move(*out);
    }
    static std::string Name()
    {
        std::string out;
        ((out += (out.empty() ? "" : "|") + Convert<T>::Name()), ...);
        return out;
    }

  private:
    template <class U> static bool TryGet(lua_State* L, int i, std::optional<V>& out)
    {
        if (!Convert<U>::Is(L, i)) return false;
        out.emplace(std::in_place_type<U>, Convert<U>::Get(L, i));
        return true;
    }
};

struct ObjectIdentity {
    const void* address = nullptr; // null for nil, a destroyed object, and values with no identity
    bool isNull = true;            // nil or a destroyed object
};

template <> struct Convert<ObjectIdentity> {
    static bool Is(lua_State*, int) { return true; }
    static ObjectIdentity Get(lua_State* L, int i);
    static std::string Name() { return "any"; }
};

struct Text {
    std::string text;
};

// Strings and numbers fit in overload choice; Get takes any value, as tostring() shows it.
template <> struct Convert<Text> {
    static void Push(lua_State* L, const Text& t) { Convert<std::string>::Push(L, t.text); }
    static bool Is(lua_State* L, int i)
    {
        return lua_type(L, i) == LUA_TSTRING || lua_type(L, i) == LUA_TNUMBER;
    }
    static Text Get(lua_State* L, int i);
    static std::string Name() { return "string"; }
};

} // namespace tilehost::lua
