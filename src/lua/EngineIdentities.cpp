#include "lua/EngineIdentities.h"

#include <lua.hpp>

#include <algorithm>

namespace tilehost::lua {

namespace {
// Below this, tracking boxes that were collected costs too little to walk for.
constexpr std::size_t kChurnFloor = 1024;
} // namespace

void EngineIdentities::Remember(lua_State* L, int cache, std::shared_ptr<engine::ObjectSlot> slot)
{
    cache = lua_absindex(L, cache);
    const auto [position, added] = m_index.Insert(slot->instanceId, m_entries.size());
    if (added)
        m_entries.push_back(std::move(slot));
    else
        m_entries[position] = std::move(slot);
    lua_pushvalue(L, -1);
    lua_rawseti(L, cache, static_cast<lua_Integer>(position + 1));
    // Values made for objects that Lua then lets go of leave entries whose box is gone: a pass
    // drops them once they outnumber the rest.
    if (added && !m_passing && m_entries.size() > 2 * std::max(m_trackedAfterPass, kChurnFloor)) Start();
}

void EngineIdentities::Start()
{
    if (m_passing) { // objects the pass has already visited may be among those destroyed
        m_again = true;
        return;
    }
    m_passing = true;
    m_cursor = 0;
}

bool EngineIdentities::Advance(lua_State* L, int cache, std::size_t entries)
{
    if (!m_passing) return true;
    cache = lua_absindex(L, cache);
    for (; entries > 0 && m_cursor < m_entries.size(); --entries) {
        const bool held = lua_rawgeti(L, cache, static_cast<lua_Integer>(m_cursor + 1)) != LUA_TNIL;
        lua_pop(L, 1);
        // A destroyed object's Lua value stays, reporting it, but is no longer found.
        if (held && m_entries[m_cursor]->object != nullptr)
            ++m_cursor;
        else
            Drop(L, cache, m_cursor); // the entry now there is visited next
    }
    if (m_cursor < m_entries.size()) return false;
    if (m_again) {
        m_again = false;
        m_cursor = 0;
        return false;
    }
    m_passing = false;
    m_trackedAfterPass = m_entries.size();
    return true;
}

void EngineIdentities::Drop(lua_State* L, int cache, std::size_t position)
{
    const std::size_t last = m_entries.size() - 1;
    m_index.Erase(m_entries[position]->instanceId);
    if (position != last) {
        lua_rawgeti(L, cache, static_cast<lua_Integer>(last + 1));
        lua_rawseti(L, cache, static_cast<lua_Integer>(position + 1));
        m_entries[position] = std::move(m_entries[last]);
        m_index.Set(m_entries[position]->instanceId, position);
    }
    lua_pushnil(L);
    lua_rawseti(L, cache, static_cast<lua_Integer>(last + 1));
    m_entries.pop_back();
}

void EngineIdentities::Clear()
{
    m_entries.clear();
    m_index.Clear();
    m_cursor = 0;
    m_passing = false;
    m_again = false;
    m_trackedAfterPass = 0;
}

} // namespace tilehost::lua
