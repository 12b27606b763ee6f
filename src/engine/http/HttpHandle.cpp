/*
 * Passes one result from the completing thread to any number of waiters: m_result is guarded by
 * the mutex, while m_done mirrors it so that polling takes no lock.
 */
#include "engine/http/HttpHandle.h"

#include "engine/core/Error.h"

namespace tilehost::engine {

void HttpHandle::Wait() const
{
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [this] { return m_result != nullptr; });
}

const HttpResult& HttpHandle::Result() const
{
    std::lock_guard lock(m_mutex);
    if (!m_result) throw Error("HTTP request to \"" + m_request.Url() + "\" has not finished yet");
    // The reference outlives the lock because Complete never replaces a stored result; it stays
    // valid as long as the handle.
    return *m_result;
}

void HttpHandle::Complete(std::shared_ptr<const HttpResult> result)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_result) return;
        m_result = std::move(result);
        m_done.store(true, std::memory_order_release);
    }
    m_finished.notify_all();
}

} // namespace tilehost::engine
