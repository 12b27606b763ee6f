#pragma once
// Conversions of host objects (registered classes): T* and T& by identity (nil for a null
// pointer), std::shared_ptr<T> shared with the Lua collector, T by value as a shared copy.
// One host object keeps one Lua value while Lua holds it.
#include "lua/ClassInfo.h"
#include "lua/EnvCore.h"
#include "lua/Stack.h"

#include "engine/assets/Asset.h"
#include "engine/scene/Object.h"

#include <memory>
#include <typeinfo>

namespace tilehost::lua {

// Whether T converts as a host object (a registered class) rather than as a plain value.
template <class T> constexpr bool IsHostObject = requires
{
    Convert<T>::kHostObject;
};

// The class registered for T in L's environment, or null; cached per thread and environment.
template <class T> const ClassInfo* FindClassOf(lua_State* L)
{
    thread_local std::uint64_t serial = 0;
    thread_local const ClassInfo* cls = nullptr;
    const EnvCore& core = CoreOf(L);
    if (core.serial != serial || cls == nullptr) {
        cls = FindClass(L, typeid(T));
        serial = core.serial;
    }
    return cls;
}

template <class T> const ClassInfo& ClassOf(lua_State* L)
{
    const ClassInfo* cls = FindClassOf<T>(L);
    if (cls == nullptr)
        throw Error("host class " + TypeName(typeid(T)) + " is not registered with this environment");
    return *cls;
}

// The object at `index` as T*: null for nil; TypeError for another value, StaleError when gone.
template <class T> T* ToObject(lua_State* L, int index)
{
    const ClassInfo& cls = ClassOf<std::remove_const_t<T>>(L);
    Box* box = ToBox(L, index);
    void* p = box ? CastBox(*box, cls) : nullptr;
    if (p == nullptr) {
        if (lua_isnoneornil(L, index)) return nullptr;
        ThrowExpected(L, index, cls.name);
    }
    return static_cast<T*>(p);
}

template <class T> bool IsObject(lua_State* L, int index)
{
    Box* box = ToBox(L, index);
    const ClassInfo* cls = box ? FindClassOf<std::remove_const_t<T>>(L) : nullptr;
    return cls && BoxIsA(*box, *cls);
}

namespace detail {
template <class T> const void* Identity(T* p)
{
    if constexpr (std::is_polymorphic_v<T>)
        return dynamic_cast<const void*>(p);
    else
        return p;
}

// The most derived registered class of *p, with p adjusted to it.
template <class T> std::pair<const ClassInfo*, void*> DynamicClass(lua_State* L, T* p)
{
    using U = std::remove_const_t<T>;
    U* q = const_cast<U*>(p);
    if constexpr (std::is_polymorphic_v<U>) {
        if (const ClassInfo* cls = FindClass(L, typeid(*q))) return {cls, dynamic_cast<void*>(q)};
    }
    return {&ClassOf<U>(L), q};
}
} // namespace detail

template <class T> constexpr bool IsEngineObject = std::is_base_of_v<engine::Object, std::remove_const_t<T>>;

template <class T> void PushShared(lua_State* L, const std::shared_ptr<T>& p);

// Engine objects are found by handle (a destroyed one raises an error when used); a plain object
// owned elsewhere is borrowed (it must outlive its Lua value, as singletons do).
template <class T> void PushObject(lua_State* L, T* p)
{
    if (p == nullptr) {
        lua_pushnil(L);
        return;
    }
    if constexpr (IsEngineObject<T>) {
        using U = std::remove_const_t<T>;
        const engine::Object* object = p;
        // An asset reached by pointer still shares the ownership of its shared pointers. Only an
        // Object (or Asset) pointer may point at an asset without saying so.
        if constexpr (std::is_base_of_v<engine::Asset, U>) {
            if (auto owner = p->weak_from_this().lock()) return PushShared(L, owner);
        } else if constexpr (std::is_base_of_v<U, engine::Asset>) {
            if (const auto* asset = dynamic_cast<const engine::Asset*>(object))
                if (auto owner = asset->weak_from_this().lock()) return PushShared(L, owner);
        }
        if (PushCachedObject(L, object->InstanceId())) return;
        const ClassInfo* cls = FindClass(L, typeid(*object));
        NewEngineBox(L, cls ? *cls : ClassOf<std::remove_const_t<T>>(L), object->Slot());
        return;
    }
    const void* id = detail::Identity(p);
    // A cached value of another class means the address now holds another object.
    if (PushCachedObject(L, id)) {
        if (IsObject<std::remove_const_t<T>>(L, -1)) return;
        lua_pop(L, 1);
    }
    auto [cls, raw] = detail::DynamicClass(L, p);
    NewObjectBox(L, *cls, id, nullptr, raw);
}

template <class T> void PushShared(lua_State* L, const std::shared_ptr<T>& p)
{
    if (!p) {
        lua_pushnil(L);
        return;
    }
    if constexpr (IsEngineObject<T>) {
        // Engine objects owned by shared pointers (assets: clips, textures) are found by handle
        // like every engine object, and their Lua value shares the ownership.
        const engine::Object* object = p.get();
        if (PushCachedObject(L, object->InstanceId())) {
            Box* box = ToBox(L, -1);
            if (box && BoxShares(*box)) return;
            lua_pop(L, 1);
        }
        const ClassInfo* cls = FindClass(L, typeid(*object));
        NewEngineBox(L, cls ? *cls : ClassOf<std::remove_const_t<T>>(L), object->Slot(),
                     std::const_pointer_cast<std::remove_const_t<T>>(p));
        return;
    }
    const void* id = detail::Identity(p.get());
    // Reused only when it shares ownership of this object (not a borrowed or stale value).
    if (PushCachedObject(L, id)) {
        Box* box = ToBox(L, -1);
        if (box && BoxShares(*box) && IsObject<std::remove_const_t<T>>(L, -1)) return;
        lua_pop(L, 1);
    }
    auto [cls, raw] = detail::DynamicClass(L, p.get());
    NewObjectBox(L, *cls, id, std::const_pointer_cast<std::remove_const_t<T>>(p), raw);
}

template <class T> struct Convert<T*, std::enable_if_t<std::is_class_v<T>>> {
    static void Push(lua_State* L, T* p) { PushObject(L, p); }
    static bool Is(lua_State* L, int i) { return lua_isnil(L, i) || IsObject<T>(L, i); }
    static T* Get(lua_State* L, int i) { return ToObject<T>(L, i); }
    static std::string Name() { return TypeName(typeid(std::remove_const_t<T>)); }
};

template <class T> struct Convert<std::shared_ptr<T>> {
    static void Push(lua_State* L, const std::shared_ptr<T>& p) { PushShared(L, p); }
    static bool Is(lua_State* L, int i) { return lua_isnil(L, i) || IsObject<T>(L, i); }
    static std::shared_ptr<T> Get(lua_State* L, int i)
    {
        T* p = ToObject<T>(L, i);
        if (p == nullptr) return nullptr;
        // Aliases the box's ownership; a borrowed object gives a non-owning pointer.
        std::shared_ptr<const void> owner = BoxOwner(*ToBox(L, i));
        if constexpr (std::is_base_of_v<engine::Asset, std::remove_const_t<T>>)
            if (!owner) owner = p->weak_from_this().lock(); // an asset whose Lua value only finds it
        return std::shared_ptr<T>(std::const_pointer_cast<void>(owner), p);
    }
    static std::string Name() { return TypeName(typeid(std::remove_const_t<T>)); }
};

// Any other class type: by value, as a shared copy.
template <class T, class Enable> struct Convert {
    static_assert(std::is_class_v<T>, "no conversion between Lua and this type");
    static constexpr bool kHostObject = true;
    static void Push(lua_State* L, const T& v) { PushShared(L, std::make_shared<T>(v)); }
    static bool Is(lua_State* L, int i) { return IsObject<T>(L, i); }
    static T Get(lua_State* L, int i)
    {
        T* p = ToObject<T>(L, i);
        if (p == nullptr) ThrowExpected(L, i, Name());
        return *p;
    }
    static std::string Name() { return TypeName(typeid(T)); }
};

} // namespace tilehost::lua
