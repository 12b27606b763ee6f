/*
 * Hashes an id to a home slot and probes forward until it meets the id or a free slot. Insert, Set
 * and Erase find their slot through SlotOf, which ends only if the array has a free slot; Grow
 * sees to that before an insert. Erase closes the gap it makes, so a free slot still ends a
 * search.
 */
#include "lua/InstanceIndex.h"

#include "engine/core/Error.h"

#include <bit>
#include <string>

namespace tilehost::lua {

std::size_t InstanceIndex::SlotOf(std::int64_t id) const
{
    std::size_t i = Home(id);
    while (m_slots[i].id != id && m_slots[i].id != 0)
        i = (i + 1) & Mask();
    return i;
}

std::pair<std::size_t, bool> InstanceIndex::Insert(std::int64_t id, std::size_t position)
{
    if (id <= 0) throw Error("instance ids are positive, got " + std::to_string(id));
    // Growing moves the slots, so it comes before the probe: with 64 slots, the 33rd id gives 66 >
    // 64.
    if (2 * (m_count + 1) > m_slots.size()) Grow();
    Slot& slot = m_slots[SlotOf(id)];
    if (slot.id == id) return {slot.position, false};
    slot = {id, position};
    ++m_count;
    return {position, true};
}

void InstanceIndex::Set(std::int64_t id, std::size_t position)
{
    if (m_slots.empty()) return;
    Slot& slot = m_slots[SlotOf(id)];
    if (slot.id == id) slot.position = position;
}

void InstanceIndex::Erase(std::int64_t id)
{
    if (m_slots.empty()) return;
    std::size_t hole = SlotOf(id);
    if (m_slots[hole].id != id) return;
    // Moves back every later slot of the run that may fill the hole, so that no lookup stops early.
    for (std::size_t i = (hole + 1) & Mask(); m_slots[i].id != 0; i = (i + 1) & Mask()) {
        const std::size_t home = Home(m_slots[i].id);
        // The slot may move when its home is not cyclically within (hole, i].
        const bool between = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
        if (!between) {
            m_slots[hole] = m_slots[i];
            hole = i;
        }
    }
    m_slots[hole] = Slot{};
    --m_count;
}

void InstanceIndex::Clear()
{
    m_slots.clear();
    m_count = 0;
    m_shift = 64;
}

void InstanceIndex::Grow()
{
    std::vector<Slot> old = std::move(m_slots);
    const std::size_t size = old.empty() ? 64 : 2 * old.size();
    m_slots.assign(size, Slot{});
    // 64 slots give a shift of 58, which leaves the hash's top 6 bits as a home in 0..63.
    m_shift = 64 - std::countr_zero(size);
    for (const Slot& slot : old)
        if (slot.id != 0) m_slots[SlotOf(slot.id)] = slot;
}

} // namespace tilehost::lua
