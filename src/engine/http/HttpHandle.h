#pragma once
// The handle of one request in flight: poll it (`IsDone`, as frame-stepped tasks do) or block on it
// (`Wait`). The client's worker completes it without ever needing the main thread.
//
// The finish handler given with the request runs exactly once, always on the main thread from the
// dispatcher, never from Wait: the worker posts it before it marks the handle done, so after
// Wait() has returned the next dispatcher drain runs it. When the client is destroyed first, its
// pending handles complete as cancelled and no handler runs any more.
#include "engine/http/HttpResponse.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tilehost::engine {

class HttpHandle {
  public:
    explicit HttpHandle(HttpRequest request) : m_request(std::move(request)) {}
    HttpHandle(const HttpHandle&) = delete;
    HttpHandle& operator=(const HttpHandle&) = delete;

    const HttpRequest& Request() const { return m_request; }

    // Any thread.
    bool IsDone() const { return m_done.load(std::memory_order_acquire); }
    // Blocks the calling thread until the request has finished.
    void Wait() const;
    // The outcome; throws tilehost::Error while the request is still running.
    const HttpResult& Result() const;

    // The worker's side: stores the outcome and wakes every waiter. Once only.
    void Complete(std::shared_ptr<const HttpResult> result);

  private:
    HttpRequest m_request;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_finished;
    std::shared_ptr<const HttpResult> m_result;
    std::atomic<bool> m_done{false};
};

} // namespace tilehost::engine
