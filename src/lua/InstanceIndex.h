#pragma once
// Instance id → position, in one flat array probed linearly: a lookup or an insert costs a multiply
// and a few compares, and no allocation once the array has grown.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tilehost::lua {

class InstanceIndex {
  public:
    static constexpr std::size_t npos = ~std::size_t{0};

    // The position kept for `id` (> 0), or npos.
    std::size_t Find(std::int64_t id) const
    {
        if (m_slots.empty()) return npos;
        for (std::size_t i = Home(id);; i = (i + 1) & Mask()) {
            if (m_slots[i].id == id) return m_slots[i].position;
            if (m_slots[i].id == 0) return npos;
        }
    }
    // Keeps `position` for `id` unless it has one: returns the position kept and whether it is new.
    std::pair<std::size_t, bool> Insert(std::int64_t id, std::size_t position);
    // Replaces the position of an id that is kept.
    void Set(std::int64_t id, std::size_t position);
    void Erase(std::int64_t id);
    void Clear();
    std::size_t Size() const { return m_count; }

  private:
    struct Slot {
        std::int64_t id = 0; // 0: free
        std::size_t position = 0;
    };
    std::size_t Mask() const { return m_slots.size() - 1; }
    std::size_t Home(std::int64_t id) const
    {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(id) * 0x9e3779b97f4a7c15ull) >> m_shift);
    }
    std::size_t SlotOf(std::int64_t id) const; // the slot holding `id`, or the free one it would take
    void Grow();

    std::vector<Slot> m_slots; // a power of two long, at most half full
    std::size_t m_count = 0;
    int m_shift = 64;
};

} // namespace tilehost::lua
