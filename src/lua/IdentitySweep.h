#pragma once
// The engine objects whose Lua values an environment's identity cache holds, so that those
// destroyed are forgotten a slice at a time: one walk of the whole cache would stall a frame at
// scale (about 19 ms at 100,000 objects).
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/scene/Object.h"

struct lua_State;

namespace tilehost::lua {

class IdentitySweep {
  public:
    // Notes the box just made for an engine object (its address names it).
    void Track(std::shared_ptr<engine::ObjectSlot> slot, const void* box);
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
    struct Entry {
        std::shared_ptr<engine::ObjectSlot> slot;
        const void* box;
    };
    std::vector<Entry> m_entries;
    std::size_t m_cursor = 0;
    bool m_passing = false;
    bool m_again = false;               // a pass is due once this one is over
    std::size_t m_trackedAfterPass = 0; // a pass also runs when boxes of live objects churn
};

} // namespace tilehost::lua
