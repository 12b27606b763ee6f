#pragma once
// Work that other threads hand to the main thread. Post from any thread; the frame loop runs
// what was posted once per frame, in posting order.
#include <functional>
#include <mutex>
#include <vector>

namespace tilehost::engine {

class Dispatcher {
  public:
    using Work = std::function<void()>;

    // Any thread.
    void Post(Work work);

    // Main thread: runs the work posted before this call; work posted while it runs waits for
    // the next call. A failing item is logged as an exception and the rest still run.
    // Returns how many items ran.
    int RunPending();

    bool HasPending() const;

  private:
    mutable std::mutex m_mutex;
    std::vector<Work> m_queue;
};

} // namespace tilehost::engine
