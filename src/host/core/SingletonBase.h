#pragma once
// Base of a process-wide manager T (class T : public SingletonBase<T>): the instance is created on
// the first GetInstance, under a per-type lock, and registered with SingletonManager so that
// DestroyAllSingleton drops it.
#include "host/core/SingletonManager.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace tilehost::host {

template <class T>
class SingletonBase {
public:
    // The instance, created and registered on first use; any thread, exactly one under races.
    static std::shared_ptr<T> GetInstance()
    {
        if (auto instance = m_instance.load(std::memory_order_acquire))
            return instance;
        std::lock_guard lock(lockHelper);
        auto instance = m_instance.load(std::memory_order_acquire);
        if (!instance) {
            instance = std::shared_ptr<T>(new T());
            m_instance.store(instance, std::memory_order_release);
            SingletonManager::RegSingleton(DestroyDelegate());
        }
        return instance;
    }

    // Forgets the instance; the next GetInstance creates a new one. The registry entry stays.
    // Holders of the old instance keep it alive until they let go.
    static void Destroy() { m_instance.store(nullptr, std::memory_order_release); }

protected:
    SingletonBase() = default;
    ~SingletonBase() = default;

private:
    // One callable per T, reused for every registration.
    static const SingletonManager::VoidDelegate& DestroyDelegate()
    {
        static const SingletonManager::VoidDelegate destroy = [] { Destroy(); };
        return destroy;
    }

    inline static std::mutex lockHelper;
    inline static std::atomic<std::shared_ptr<T>> m_instance;
};

} // namespace tilehost::host
