/*
 * Keeps Lua values alive for the host by storing them in the Lua registry under an integer
 * reference. A Slot owns that reference and copies of a ScriptRef share the Slot, so the reference
 * is released once, when the last holder goes. Push gets its state from CallState, which throws if
 * the handle is empty or the environment is gone.
 */
#include "lua/Reference.h"

#include "lua/ErrorBridge.h"

#include <lua.hpp>

namespace tilehost::lua {

std::shared_ptr<EnvCore> SharedCoreOf(lua_State* L)
{
    return CoreOf(L).shared_from_this();
}

ScriptRef::ScriptRef(lua_State* L, int index)
{
    const void* pointer = lua_topointer(L, index);
    lua_pushvalue(L, index);
    // luaL_ref pops the copy pushed above, so the caller's stack ends as it began.
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    m_slot = std::make_shared<Slot>(SharedCoreOf(L), ref, pointer);
}

ScriptRef::ScriptRef(lua_State* L, int index, SharedTag)
{
    EnvCore& core = CoreOf(L);
    const void* pointer = lua_topointer(L, index);
    if (pointer == nullptr) { // not a collectable value: nothing to share
        *this = ScriptRef(L, index);
        return;
    }
    m_slot = std::static_pointer_cast<Slot>(core.FindShared(pointer));
    if (m_slot) return;
    *this = ScriptRef(L, index);
    // Marks the slot as listed, since the destructor unlists the pointer only when this is set.
    m_slot->shared = true;
    core.RememberShared(pointer, m_slot);
}

ScriptRef::Slot::~Slot()
{
    if (shared) core->ForgetShared(pointer);
    core->Release(ref);
}

lua_State* ScriptRef::CallState(const char* what) const
{
    if (!m_slot) throw StaleError(std::string(what) + " was released");
    lua_State* L = m_slot->core->CallState();
    if (L == nullptr) throw StaleError(std::string(what) + " belongs to a disposed script environment");
    return L;
}

lua_State* ScriptRef::Push(const char* what) const
{
    lua_State* L = CallState(what);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_slot->ref);
    return L;
}

void ScriptRef::ThrowStale()
{
    throw StaleError("script value was released or its environment disposed");
}

const std::shared_ptr<EnvCore>& ScriptRef::NoCore()
{
    static const std::shared_ptr<EnvCore> none;
    return none;
}

} // namespace tilehost::lua
