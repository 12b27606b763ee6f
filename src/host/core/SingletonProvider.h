#pragma once
// A lazy, unregistered holder of one T: created on the first read of Instance and again after
// Clear. SingletonManager does not know it.
#include "host/core/SnapshotSlot.h"

#include <memory>
#include <optional>

namespace tilehost::host {

template <class T> class SingletonProvider {
  public:
    SingletonProvider() = delete;

    // The instance, created on first use and after Clear. Any thread.
    static std::shared_ptr<T> Instance()
    {
        auto& holder = SingletonCreator::Instance();
        if (auto instance = Current(holder)) return instance;
        // Re-creation after Clear: one instance even if threads race here.
        auto created = std::shared_ptr<T>(new T());
        holder.Change([&](const std::shared_ptr<T>* current) -> std::optional<std::shared_ptr<T>> {
            if (current) return std::nullopt;
            return created;
        });
        return Current(holder);
    }

    // Forgets the instance; holders of the old one keep it until they let go.
    static void Clear() { SingletonCreator::Instance().Clear(); }

  private:
    using Slot = SnapshotSlot<std::shared_ptr<T>>;

    static std::shared_ptr<T> Current(const Slot& slot)
    {
        typename Slot::Pin pin(slot);
        return pin.Get() ? *pin.Get() : nullptr;
    }

    // The holder; its one-time static initialisation creates the first instance.
    struct SingletonCreator {
        static Slot& Instance()
        {
            static Slot slot{std::shared_ptr<T>(new T())};
            return slot;
        }
    };
};

} // namespace tilehost::host
