#pragma once
// A lazy, unregistered holder of one T: created on the first read of Instance and again after
// Clear. SingletonManager does not know it.
#include <atomic>
#include <memory>

namespace tilehost::host {

template <class T>
class SingletonProvider {
public:
    SingletonProvider() = delete;

    // The instance, created on first use and after Clear.
    static std::shared_ptr<T> Instance()
    {
        auto& holder = SingletonCreator::Instance();
        auto instance = holder.load(std::memory_order_acquire);
        if (instance)
            return instance;
        // Re-creation after Clear: one instance even if threads race here.
        auto created = std::shared_ptr<T>(new T());
        if (holder.compare_exchange_strong(instance, created, std::memory_order_acq_rel))
            return created;
        return instance;
    }

    // Forgets the instance; holders of the old one keep it until they let go.
    static void Clear() { SingletonCreator::Instance().store(nullptr, std::memory_order_release); }

private:
    // The holder; its one-time static initialisation creates the first instance.
    struct SingletonCreator {
        static std::atomic<std::shared_ptr<T>>& Instance()
        {
            static std::atomic<std::shared_ptr<T>> instance{std::shared_ptr<T>(new T())};
            return instance;
        }
    };
};

} // namespace tilehost::host
