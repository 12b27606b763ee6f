#pragma once
// The engine objects whose Lua values an environment's identity cache holds. Each has a place in
// the array part of the cache's weak table (its position here, plus one), found from its instance
// id through a flat index, so that neither a lookup nor a new value hashes anything in Lua. Those
// destroyed are forgotten a slice at a time: one walk of the whole cache would stall a frame at
// scale (about 19 ms at 100,000 objects).
#include "lua/InstanceIndex.h"

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/scene/Object.h"

struct lua_State;

namespace tilehost::lua {

class EngineIdentities {
  public:
    // The place in the cache of the value last remembered for `id`; 0 when there is none. The
    // place holds that value, or nil once the value has been collected: nothing else is ever
    // stored there.
    std::size_t Find(std::int64_t id) const
    {
        const std::size_t position = m_index.Find(id);
        return position == InstanceIndex::npos ? 0 : position + 1;
    }
    // Stores the box on top of L's stack, made for the slot's object, in the cache at `cache`:
    // in the place of the object's last value if it had one.
    void Remember(lua_State* L, int cache, std::shared_ptr<engine::ObjectSlot> slot);
    // Starts a pass over every tracked object; while one is under way, another follows it.
    void Start();
    bool Passing() const { return m_passing; }
    // Visits up to `entries` objects of the pass under way: forgets the identity of those
    // destroyed (in the table at `cache`) and stops tracking those whose Lua value is gone.
    // Returns whether the pass is over.
    bool Advance(lua_State* L, int cache, std::size_t entries);
    std::size_t Tracked() const { return m_entries.size(); }
    void Clear();

  private:
    // Forgets the entry at `position`; the last entry, and its value in the cache, take its place.
    void Drop(lua_State* L, int cache, std::size_t position);

    std::vector<std::shared_ptr<engine::ObjectSlot>> m_entries; // at their places, less one
    InstanceIndex m_index;                                      // instance id → position in m_entries
    std::size_t m_cursor = 0;
    bool m_passing = false;
    bool m_again = false;               // a pass is due once this one is over
    std::size_t m_trackedAfterPass = 0; // a pass also runs when boxes of live objects churn
};

} // namespace tilehost::lua
