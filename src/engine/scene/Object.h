#pragma once
// The root of every scene object: a unique, never reused instance id, a name, and the destroyed
// state. Holders keep Handle<T>s (Handle.h), which report a destroyed object instead of dangling.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tilehost::engine {

class Object;

// Shared between an object and its handles; cleared when the object is destroyed.
struct ObjectSlot {
    Object* object = nullptr;
    std::int64_t instanceId = 0;
};

class Object {
  public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::int64_t InstanceId() const { return m_slot->instanceId; } // > 0, unique for the process
    virtual const std::string& Name() const { return m_name; }
    virtual void SetName(std::string name) { m_name = std::move(name); }

    // Destruction has run (callbacks done, detached); handles report null from then on.
    bool IsDestroyed() const { return m_slot->object == nullptr; }
    // Destroy() was asked for and takes effect at the end of the frame.
    bool IsDestroyPending() const { return m_destroyPending; }
    // Destruction is running its callbacks (OnDisable, OnDestroy) right now.
    bool IsBeingDestroyed() const { return m_dying; }

    const std::shared_ptr<ObjectSlot>& Slot() const { return m_slot; }

    // Grows whenever an object of the process is destroyed: a cache of objects need only look
    // for dead ones after it has changed.
    static std::uint64_t Destructions() { return s_destructions.load(std::memory_order_relaxed); }

  protected:
    explicit Object(std::string name = {});
    void MarkDestroyed()
    {
        m_slot->object = nullptr;
        s_destructions.fetch_add(1, std::memory_order_relaxed);
    }
    void MarkDestroyPending() { m_destroyPending = true; }

  private:
    friend class World;
    friend class GameObject;
    std::shared_ptr<ObjectSlot> m_slot;
    std::string m_name;
    bool m_destroyPending = false;
    bool m_dying = false; // immediate destruction is running its callbacks
    static inline std::atomic<std::uint64_t> s_destructions{0};
};

// True for none and for a destroyed object. The memory of a destroyed object is kept until the
// end of the frame it was destroyed in, so this is safe on a pointer taken earlier in that frame.
inline bool IsNull(const Object* object)
{
    return object == nullptr || object->IsDestroyed();
}

} // namespace tilehost::engine
