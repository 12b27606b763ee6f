/*
 * Gives each object a shared slot and a fresh instance id, and clears the slot on destruction.
 */
#include "engine/scene/Object.h"

#include <atomic>

namespace tilehost::engine {

namespace {
std::atomic<std::int64_t> g_nextInstanceId{1};
}

Object::Object(std::string name) : m_slot(std::make_shared<ObjectSlot>()), m_name(std::move(name))
{
    m_slot->object = this;
    m_slot->instanceId = g_nextInstanceId.fetch_add(1, std::memory_order_relaxed);
}

Object::~Object()
{
    // Handles share the slot, so it outlives the object and reads null.
    MarkDestroyed();
}

} // namespace tilehost::engine
