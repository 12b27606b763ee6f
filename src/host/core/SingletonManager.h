#pragma once
// The registry of drop callbacks of every SingletonBase instance, so that all of them can be
// dropped together (for instance when the script world is thrown away).
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace tilehost::host {

class SingletonManager {
  public:
    using VoidDelegate = std::function<void()>;

    SingletonManager() = delete;

    // Appends `fun` to the registry.
    static void RegSingleton(VoidDelegate fun);

    // Calls every registered callback in registration order, then empties the registry. A
    // callback that throws stops the walk; its error reaches the caller and the registry stays.
    static void DestroyAllSingleton();

    // Number of registered callbacks.
    static std::size_t Count();

  private:
    // Guarded: singletons of different types may be created on different threads at once.
    inline static std::mutex s_mutex;
    inline static std::vector<VoidDelegate> m_singletonList;
};

} // namespace tilehost::host
