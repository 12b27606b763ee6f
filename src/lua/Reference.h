#pragma once
// Host handles of script values. Each handle holds one registry reference of the environment
// that made it (copies share it); the last holder to let go releases it. After the environment
// is disposed a handle is inert: using it throws StaleError and touches nothing.
#include "lua/EnvCore.h"

#include <memory>
#include <string>

struct lua_State;

namespace tilehost::lua {

class ScriptRef {
  public:
    ScriptRef() = default;
    // Takes a reference to the value at `index` of L (which must belong to an environment).
    ScriptRef(lua_State* L, int index);
    // The same, but shares the one reference the environment keeps to that value for as long as
    // any such handle holds it: for values many holders take (a class's methods, fetched by each
    // of its components).
    enum SharedTag { kShared };
    ScriptRef(lua_State* L, int index, SharedTag);

    // True while the value is held and its environment lives.
    bool IsValid() const { return m_slot && m_slot->core->Alive(); }
    explicit operator bool() const { return IsValid(); }
    // Drops this holder's share of the reference.
    void Release() { m_slot.reset(); }

    // Pushes the value onto the environment's main stack and returns that state; throws
    // StaleError when released or disposed. `what` names the handle in that error.
    lua_State* Push(const char* what = "script value") const;
    // The state Push would push onto, without pushing; throws as Push does.
    lua_State* CallState(const char* what = "script value") const;
    // Pushes onto L (a thread of the same environment).
    void PushOnto(lua_State* L) const
    {
        if (!IsValid()) ThrowStale();
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_slot->ref);
    }

    // The registry reference; only meaningful while IsValid().
    int Ref() const { return m_slot ? m_slot->ref : LUA_NOREF; }

    // Identity of the referenced value (stable while referenced); null when invalid.
    const void* Pointer() const { return IsValid() ? m_slot->pointer : nullptr; }
    const std::shared_ptr<EnvCore>& Core() const { return m_slot ? m_slot->core : NoCore(); }

    friend bool operator==(const ScriptRef& a, const ScriptRef& b)
    {
        return a.Pointer() == b.Pointer() && (a.Pointer() == nullptr || a.m_slot->core == b.m_slot->core);
    }

  private:
    [[noreturn]] static void ThrowStale();
    static const std::shared_ptr<EnvCore>& NoCore();
    struct Slot {
        std::shared_ptr<EnvCore> core;
        int ref;
        const void* pointer;
        bool shared = false; // listed among the environment's shared references
        ~Slot();
    };
    std::shared_ptr<Slot> m_slot;
};

// Shares the environment core of L's environment.
std::shared_ptr<EnvCore> SharedCoreOf(lua_State* L);

} // namespace tilehost::lua
