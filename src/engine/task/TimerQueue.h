#pragma once
// Repeating timers: the first tick `delay` game seconds after scheduling, then one every `period`.
// A timer ticks at most once per frame; ticks missed by a long frame are dropped, the next one
// stays on the period's grid. An error thrown by a tick is logged as an exception and the timer
// keeps running.
#include "engine/task/Time.h"
#include "engine/task/Wait.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tilehost::engine {

using TimerId = std::uint64_t; // 0 is never a timer

class TimerQueue {
  public:
    explicit TimerQueue(const Time& time) : m_time(time) {}

    // period must be positive; delay zero or positive.
    TimerId Schedule(OwnerId owner, double delay, double period, std::function<void()> tick);
    bool Cancel(TimerId id);
    int CancelOwner(OwnerId owner);
    bool IsScheduled(TimerId id) const;
    int Count(OwnerId owner) const;

    // The frame's timer step.
    void Run();

  private:
    struct Timer {
        TimerId id = 0;
        OwnerId owner = 0;
        double due = 0;
        double period = 0;
        std::int64_t scheduledFrame = 0;
        std::function<void()> tick;
        bool cancelled = false;
    };

    const Time& m_time;
    std::vector<std::shared_ptr<Timer>> m_timers;
    std::unordered_map<OwnerId, int> m_perOwner;
    TimerId m_nextId = 1;
};

} // namespace tilehost::engine
