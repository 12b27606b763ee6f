#pragma once
// Internal to this folder (included by its .cpp files only).
#include <boost/asio/execution.hpp>
#include <boost/asio/io_context.hpp>

#include <memory>
#include <mutex>
#include <utility>

namespace tilehost::engine::websocket_detail {

// Runs a session's handlers on an io_context under the session's lock. Unlike a strand, it lets
// another thread enter the session at once by taking the same lock, so a message sent from
// the main thread is written there and then instead of after the I/O thread has woken up.
class LockedExecutor {
  public:
    using Inner = boost::asio::io_context::executor_type;

    LockedExecutor(Inner inner, std::shared_ptr<std::recursive_mutex> lock, bool never = false)
        : m_inner(inner), m_lock(std::move(lock)), m_never(never)
    {
    }

    boost::asio::execution_context& query(boost::asio::execution::context_t) const noexcept
    {
        return m_inner.context();
    }
    boost::asio::execution::blocking_t query(boost::asio::execution::blocking_t) const noexcept
    {
        using boost::asio::execution::blocking;
        return m_never ? boost::asio::execution::blocking_t(blocking.never)
                       : boost::asio::execution::blocking_t(blocking.possibly);
    }
    LockedExecutor require(boost::asio::execution::blocking_t::never_t) const
    {
        return {m_inner, m_lock, true};
    }
    LockedExecutor require(boost::asio::execution::blocking_t::possibly_t) const
    {
        return {m_inner, m_lock, false};
    }

    // Inline on the I/O thread unless asked never to block; queued to the I/O thread otherwise.
    template <class F> void execute(F f) const
    {
        if (!m_never && m_inner.running_in_this_thread()) {
            std::lock_guard lock(*m_lock);
            std::move(f)();
            return;
        }
        boost::asio::execution::execute(boost::asio::require(m_inner, boost::asio::execution::blocking.never),
                                        [lock = m_lock, f = std::move(f)]() mutable {
                                            std::lock_guard held(*lock);
                                            std::move(f)();
                                        });
    }

    friend bool operator==(const LockedExecutor& a, const LockedExecutor& b) noexcept
    {
        return a.m_inner == b.m_inner && a.m_lock == b.m_lock && a.m_never == b.m_never;
    }
    friend bool operator!=(const LockedExecutor& a, const LockedExecutor& b) noexcept { return !(a == b); }

  private:
    Inner m_inner;
    std::shared_ptr<std::recursive_mutex> m_lock;
    bool m_never;
};

} // namespace tilehost::engine::websocket_detail
