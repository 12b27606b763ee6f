#pragma once
// A weak reference to a scene object: copyable, cheap, and Get() returns nullptr once the object
// is destroyed. Two handles are equal when they name the same object (even after destruction).
#include "engine/scene/Object.h"

#include <cstddef>
#include <functional>
#include <type_traits>

namespace tilehost::engine {

template <class T> class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) : m_slot(object ? object->Slot() : nullptr) {}
    Handle(T& object) : m_slot(object.Slot()) {}

    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : m_slot(other.Slot()) {}

    T* Get() const
    {
        static_assert(std::is_base_of_v<Object, T>, "handles name scene objects");
        Object* object = m_slot ? m_slot->object : nullptr;
        return static_cast<T*>(object);
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNull() const { return Get() == nullptr; }
    // The id of the named object, still known after it was destroyed; 0 for an empty handle.
    std::int64_t InstanceId() const { return m_slot ? m_slot->instanceId : 0; }
    bool IsEmpty() const { return m_slot == nullptr; } // never named an object

    // A handle of another type to the same object, empty when the object is not a U.
    template <class U> Handle<U> DynamicCast() const
    {
        Handle<U> result;
        if (auto* u = dynamic_cast<U*>(Get())) result = Handle<U>(u);
        return result;
    }

    const std::shared_ptr<ObjectSlot>& Slot() const { return m_slot; }

    template <class U> friend bool operator==(const Handle& a, const Handle<U>& b)
    {
        return a.Slot() == b.Slot();
    }

  private:
    std::shared_ptr<ObjectSlot> m_slot;
};

template <class T> bool IsNull(const Handle<T>& handle)
{
    return handle.IsNull();
}

} // namespace tilehost::engine

template <class T> struct std::hash<tilehost::engine::Handle<T>> {
    std::size_t operator()(const tilehost::engine::Handle<T>& h) const noexcept
    {
        return std::hash<std::int64_t>()(h.InstanceId());
    }
};
