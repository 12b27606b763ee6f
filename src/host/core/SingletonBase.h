#pragma once
// Base of a process-wide manager T (class T : public SingletonBase<T>): the instance is created on
// the first GetInstance, under a per-type lock, and registered with SingletonManager so that
// DestroyAllSingleton drops it.
#include "host/core/SingletonManager.h"
#include "host/core/SnapshotSlot.h"

#include <memory>
#include <mutex>

namespace tilehost::host {

template <class T> class SingletonBase {
  public:
    // The instance, created and registered on first use; any thread, exactly one under races.
    static std::shared_ptr<T> GetInstance()
    {
        if (auto instance = Current()) return instance;
        std::lock_guard lock(lockHelper);
        if (auto instance = Current()) return instance;
        auto instance = std::shared_ptr<T>(new T());
        m_instance.Change([&](const std::shared_ptr<T>*) { return std::optional(instance); });
        SingletonManager::RegSingleton(DestroyDelegate());
        return instance;
    }

    // Forgets the instance; the next GetInstance creates a new one. The registry entry stays.
    // Holders of the old instance keep it alive until they let go.
    static void Destroy() { m_instance.Clear(); }

  protected:
    SingletonBase() = default;
    ~SingletonBase() = default;

  private:
    static std::shared_ptr<T> Current()
    {
        typename SnapshotSlot<std::shared_ptr<T>>::Pin pin(m_instance);
        return pin.Get() ? *pin.Get() : nullptr;
    }

    // One callable per T, reused for every registration.
    static const SingletonManager::VoidDelegate& DestroyDelegate()
    {
        static const SingletonManager::VoidDelegate destroy = [] { Destroy(); };
        return destroy;
    }

    inline static std::mutex lockHelper;
    // Read without the lock on the fast path, so it lives in a slot readers can pin.
    inline static SnapshotSlot<std::shared_ptr<T>> m_instance;
};

} // namespace tilehost::host
