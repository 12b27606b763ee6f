#include "host/core/SingletonManager.h"

namespace tilehost::host {

void SingletonManager::RegSingleton(VoidDelegate fun)
{
    std::lock_guard lock(s_mutex);
    m_singletonList.push_back(std::move(fun));
}

void SingletonManager::DestroyAllSingleton()
{
    std::vector<VoidDelegate> walk;
    {
        std::lock_guard lock(s_mutex);
        walk = m_singletonList;
    }
    // Outside the lock: a callback may create another singleton, which registers itself.
    for (const auto& fun : walk)
        if (fun) fun();
    std::lock_guard lock(s_mutex);
    // Only the walked entries go; one registered meanwhile belongs to a live instance.
    m_singletonList.erase(m_singletonList.begin(),
                          m_singletonList.begin() + static_cast<std::ptrdiff_t>(walk.size()));
}

std::size_t SingletonManager::Count()
{
    std::lock_guard lock(s_mutex);
    return m_singletonList.size();
}

} // namespace tilehost::host
