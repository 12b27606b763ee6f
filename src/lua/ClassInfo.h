#pragma once
// What an environment knows of one registered host class, and the userdata that carries a host
// object into Lua (a Box: the object's class and what keeps or finds the object).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "engine/scene/Object.h"

struct lua_State;

namespace tilehost::lua {

struct ClassInfo {
    std::string name;                           // qualified below Host: "KSV.Log", "Engine.GameObject"
    std::type_index type;                       // the C++ class
    const ClassInfo* base = nullptr;            // registered base class, if any
    void* (*toBase)(void*) = nullptr;           // this class's pointer → base's pointer
    void* (*fromEngineObject)(void*) = nullptr; // engine classes: engine::Object* → this class's pointer
    int metatable = 0;                          // registry reference of the instances' metatable
    int classTable = 0;                         // registry reference of the class table
};

// The userdata that carries a host object into Lua: this header, then what finds the object. A
// box is one of a few fixed layouts (BoxKind), told apart by its seal, so that the common case, a
// scene object, costs two words and its slot's shared pointer.
struct Box {
    std::uintptr_t seal; // the box's address and kind mixed with a per-process secret
    const ClassInfo* cls;
};

enum class BoxKind : std::uintptr_t {
    Collected,    // finalised: the object is gone for this box
    Borrowed,     // a plain host object owned elsewhere: BorrowedBox
    Shared,       // a plain host object shared with Lua: SharedBox
    Engine,       // an engine object found through its slot: EngineBox
    SharedEngine, // an engine object owned by shared pointers (assets), shared with Lua: SharedEngineBox
};
inline constexpr std::uintptr_t kBoxKinds = 5;

struct BorrowedBox : Box {
    void* raw; // as cls's type
};
struct SharedBox : BorrowedBox {
    std::shared_ptr<void> owner;
};
struct EngineBox : Box {
    std::shared_ptr<engine::ObjectSlot> slot; // cleared by the engine when the object is destroyed
};
struct SharedEngineBox : EngineBox {
    std::shared_ptr<void> owner;
};

// Seals boxes, so that foreign userdata is never taken for one.
std::uintptr_t MakeBoxSecret();
inline std::uintptr_t BoxSecret()
{
    static const std::uintptr_t secret = MakeBoxSecret();
    return secret;
}
inline std::uintptr_t SealOf(const void* box, BoxKind kind)
{
    return (reinterpret_cast<std::uintptr_t>(box) ^ BoxSecret()) ^ static_cast<std::uintptr_t>(kind);
}
inline BoxKind KindOf(const Box& box)
{
    return static_cast<BoxKind>(box.seal ^ SealOf(&box, BoxKind::Collected));
}

// The object of a box as its class's type; null once it is gone (destroyed, or the box finalised).
inline void* BoxTarget(const Box& box) noexcept
{
    switch (KindOf(box)) {
    case BoxKind::Borrowed:
    case BoxKind::Shared:
        return static_cast<const BorrowedBox&>(box).raw;
    case BoxKind::Engine:
    case BoxKind::SharedEngine: {
        engine::Object* object = static_cast<const EngineBox&>(box).slot->object;
        return object ? box.cls->fromEngineObject(object) : nullptr;
    }
    case BoxKind::Collected:
        break;
    }
    return nullptr;
}

// Whether the box shares the ownership of its object, and that ownership (empty otherwise).
inline bool BoxShares(const Box& box)
{
    return KindOf(box) == BoxKind::Shared || KindOf(box) == BoxKind::SharedEngine;
}
std::shared_ptr<void> BoxOwner(const Box& box);

// The box at `index`, or null when the value is not a host object.
Box* ToBox(lua_State* L, int index);

// Walks from the box's class to `target`, adjusting the pointer; null if `target` is not the box's
// class or one of its bases. Throws StaleError when the object is gone.
void* CastBox(const Box& box, const ClassInfo& target);
bool BoxIsA(const Box& box, const ClassInfo& target);

// Pushes the Lua value already standing for `identity`, if any (returns whether it did).
bool PushCachedObject(lua_State* L, const void* identity);
bool PushCachedObject(lua_State* L, std::int64_t instanceId);
// Makes a box for an engine object (found through its slot, so a destroyed one reports it) and
// remembers it under its instance id. `owner`, for engine objects owned by shared pointers
// (assets), makes the Lua value share that ownership.
void NewEngineBox(lua_State* L, const ClassInfo& cls, const std::shared_ptr<engine::ObjectSlot>& slot,
                  std::shared_ptr<void> owner = nullptr);
// Goes on with the pass of L's identity cache under way (EnvCore::identities), over up to
// `entries` engine objects: the identities of those destroyed are forgotten (their Lua values
// still report them destroyed). Returns whether no pass is left under way.
bool ForgetDeadObjects(lua_State* L, std::size_t entries);
// Makes a box for a plain host object (`raw` as cls's type): shared when `owner` is set, else
// borrowed, and remembers it under `identity`.
void NewObjectBox(lua_State* L, const ClassInfo& cls, const void* identity, std::shared_ptr<void> owner,
                  void* raw);

// "GameObject" for a host object, else the Lua type name; for error messages.
std::string TypeNameAt(lua_State* L, int index);

} // namespace tilehost::lua

namespace tilehost::lua {

// The class registered for a C++ type in L's environment, or null.
const ClassInfo* FindClass(lua_State* L, const std::type_info& type);

// Names of registered classes and enums by C++ type, for signatures in errors and the API dump
// ("Engine.GameObject"); `fallback` (or the C++ type name) when the type was never registered.
void SetTypeName(std::type_index type, std::string name);
std::string TypeName(std::type_index type, const char* fallback = nullptr);

} // namespace tilehost::lua
