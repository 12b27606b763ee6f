#include "lua/IdentitySweep.h"

#include <lua.hpp>

#include <algorithm>

namespace tilehost::lua {

namespace {
// Below this, tracking boxes that were collected costs too little to walk for.
constexpr std::size_t kChurnFloor = 1024;
} // namespace

void IdentitySweep::Track(std::shared_ptr<engine::ObjectSlot> slot, const void* box)
{
    m_entries.push_back({std::move(slot), box});
    // Values made again and again for live objects leave entries whose box is gone: a pass
    // drops them once they outnumber the rest.
    if (!m_passing && m_entries.size() > 2 * std::max(m_trackedAfterPass, kChurnFloor)) Start();
}

void IdentitySweep::Start()
{
    if (m_passing) { // objects the pass has already visited may be among those destroyed
        m_again = true;
        return;
    }
    m_passing = true;
    m_cursor = 0;
}

bool IdentitySweep::Advance(lua_State* L, int cache, std::size_t entries)
{
    if (!m_passing) return true;
    cache = lua_absindex(L, cache);
    for (; entries > 0 && m_cursor < m_entries.size(); --entries) {
        Entry& entry = m_entries[m_cursor];
        const lua_Integer id = entry.slot->instanceId;
        lua_rawgeti(L, cache, id);
        const bool held = lua_touserdata(L, -1) == entry.box;
        lua_pop(L, 1);
        const bool destroyed = entry.slot->object == nullptr;
        if (held && !destroyed) {
            ++m_cursor;
            continue;
        }
        if (held) { // destroyed: its Lua value stays, reporting it, but is no longer found
            lua_pushnil(L);
            lua_rawseti(L, cache, id);
        }
        // The last entry, not yet visited, takes this one's place.
        if (&entry != &m_entries.back()) entry = std::move(m_entries.back());
        m_entries.pop_back();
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

void IdentitySweep::Clear()
{
    m_entries.clear();
    m_cursor = 0;
    m_passing = false;
    m_again = false;
    m_trackedAfterPass = 0;
}

} // namespace tilehost::lua
