/*
 * Hands callables from posting threads to the thread that calls RunPending, through one vector
 * guarded by a mutex.
 */
#include "engine/core/Dispatcher.h"

#include "engine/core/Log.h"

#include <exception>

namespace tilehost::engine {

void Dispatcher::Post(Work work)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(work));
}

int Dispatcher::RunPending()
{
    std::vector<Work> batch;
    {
        std::lock_guard lock(m_mutex);
        // Taking the whole queue lets the items run without the lock, so one that calls Post does
        // not deadlock.
        batch.swap(m_queue);
    }
    for (auto& work : batch) {
        try {
            work();
        } catch (const std::exception& e) {
            LogException(std::string("Dispatcher: ") + e.what());
        } catch (...) {
            LogException("Dispatcher: unknown error");
        }
    }
    // Items that threw are counted too.
    return static_cast<int>(batch.size());
}

bool Dispatcher::HasPending() const
{
    std::lock_guard lock(m_mutex);
    return !m_queue.empty();
}

} // namespace tilehost::engine
