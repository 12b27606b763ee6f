#pragma once
// What an environment knows of one registered host class, and the userdata that carries a host
// object into Lua (a Box: the object's class and a holder that keeps or finds the object).
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>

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

// Keeps (shared), borrows or weakly finds (engine objects) the object of a box.
class Holder {
  public:
    virtual ~Holder() = default;
    // The object as its box's class type; null once it is gone.
    virtual void* Get() const noexcept = 0;
    // The shared ownership of a shared object; empty otherwise.
    virtual std::shared_ptr<void> Owner() const { return nullptr; }
};

struct Box {
    std::uintptr_t seal; // the box's address mixed with a per-process secret: tells our boxes apart
    const ClassInfo* cls;
    Holder* holder; // placed right after the box in the same userdata
};

// The box at `index`, or null when the value is not a host object.
Box* ToBox(lua_State* L, int index);

// Walks from the box's class to `target`, adjusting the pointer; null if `target` is not the box's
// class or one of its bases. Throws StaleError when the object is gone.
void* CastBox(const Box& box, const ClassInfo& target);
bool BoxIsA(const Box& box, const ClassInfo& target);

// Pushes the Lua value already standing for `identity`, if any (returns whether it did).
bool PushCachedObject(lua_State* L, const void* identity);
bool PushCachedObject(lua_State* L, std::int64_t instanceId);
// Makes a box for a plain host object (`raw` as cls's type): shared when `owner` is set, else
// borrowed, and remembers it under `identity`.
// Makes a box for an engine object (found through its slot, so a destroyed one reports it) and
// remembers it under its instance id. `owner`, for engine objects owned by shared pointers
// (assets), makes the Lua value share that ownership.
void NewEngineBox(lua_State* L, const ClassInfo& cls, std::shared_ptr<void> slot, std::int64_t instanceId,
                  std::shared_ptr<void> owner = nullptr);
// Forgets the identities of objects that are gone (their Lua values report them destroyed).
void ForgetDeadObjects(lua_State* L);
void NewObjectBox(lua_State* L, const ClassInfo& cls, const void* identity, std::shared_ptr<void> owner,
                  void* raw);

// "GameObject" for a host object, else the Lua type name; for error messages.
std::string TypeNameAt(lua_State* L, int index);

} // namespace tilehost::lua

namespace tilehost::lua {

// The class registered for a C++ type in L's environment, or null.
const ClassInfo* FindClass(lua_State* L, std::type_index type);

// Names of registered classes and enums by C++ type, for signatures in errors and the API dump
// ("Engine.GameObject"); `fallback` (or the C++ type name) when the type was never registered.
void SetTypeName(std::type_index type, std::string name);
std::string TypeName(std::type_index type, const char* fallback = nullptr);

} // namespace tilehost::lua
