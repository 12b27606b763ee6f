/*
 * Keeps repeating timers and fires the due ones when Run is called. Cancelling sets a flag and
 * lowers the owner's count at once, while the timer itself stays in m_timers until Run ends. The
 * clock is the shared Time, so BeginFrame has to come before Run for a new frame to count.
 */
#include "engine/task/TimerQueue.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tilehost::engine {

namespace {
constexpr double kTimeTolerance = 1e-9;
}

TimerId TimerQueue::Schedule(OwnerId owner, double delay, double period, std::function<void()> tick)
{
    // The negated comparisons refuse NaN as well; a zero period would divide by zero in Run.
    if (!(period > 0))
        throw Error("a repeating timer needs a positive period, got " + std::to_string(period));
    if (!(delay >= 0)) throw Error("a timer delay must not be negative, got " + std::to_string(delay));
    if (!tick) throw Error("a timer needs a tick callback");
    auto timer = std::make_shared<Timer>();
    timer->id = m_nextId++;
    timer->owner = owner;
    timer->due = m_time.TimeSinceStart() + delay;
    timer->period = period;
    timer->scheduledFrame = m_time.FrameCount();
    timer->tick = std::move(tick);
    m_timers.push_back(timer);
    ++m_perOwner[owner];
    return timer->id;
}

bool TimerQueue::Cancel(TimerId id)
{
    for (auto& timer : m_timers) {
        if (timer->id == id && !timer->cancelled) {
            timer->cancelled = true;
            if (--m_perOwner[timer->owner] <= 0) m_perOwner.erase(timer->owner);
            return true;
        }
    }
    return false;
}

int TimerQueue::CancelOwner(OwnerId owner)
{
    if (!m_perOwner.contains(owner)) return 0;
    int cancelled = 0;
    for (auto& timer : m_timers) {
        if (timer->owner == owner && !timer->cancelled) {
            timer->cancelled = true;
            ++cancelled;
        }
    }
    m_perOwner.erase(owner);
    return cancelled;
}

bool TimerQueue::IsScheduled(TimerId id) const
{
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [id](const auto& t) { return t->id == id && !t->cancelled; });
}

int TimerQueue::Count(OwnerId owner) const
{
    auto it = m_perOwner.find(owner);
    return it == m_perOwner.end() ? 0 : it->second;
}

void TimerQueue::Run()
{
    const double now = m_time.TimeSinceStart();
    const auto frame = m_time.FrameCount();
    for (auto timer : std::vector(m_timers)) {
        // A timer scheduled in this frame waits for a later one, even with a delay of zero.
        if (timer->cancelled || timer->scheduledFrame >= frame || now + kTimeTolerance < timer->due) continue;
        const double late = now - timer->due;
        // With due 1.0, period 0.5 and now 2.2, late is 1.2, floor gives 2 and due moves by 1.5 to
        // 2.5. The missed ticks at 1.5 and 2.0 are dropped. Moving due before the tick keeps the
        // timer on schedule if the callback throws.
        timer->due += timer->period * (1 + std::floor(std::max(0.0, late) / timer->period + kTimeTolerance));
        // The tick may cancel this timer or others; the shared_ptr keeps the callback alive.
        try {
            timer->tick();
        } catch (const std::exception& e) {
            LogException(std::string("Timer: ") + e.what());
        } catch (...) {
            LogException("Timer: unknown error");
        }
    }
    std::erase_if(m_timers, [](const auto& t) { return t->cancelled; });
}

} // namespace tilehost::engine
