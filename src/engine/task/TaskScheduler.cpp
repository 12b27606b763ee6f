/*
 * Drives tasks from their first step to their end, whether the body is a coroutine or a step
 * function. Both forms of Start build a shared record and hand it to Launch, which runs the first
 * step; later steps come from RunPhase, which asks ReadyToResume about each record and then calls
 * Advance. Finish marks a record done and frees its body, but the record stays in m_tasks until
 * Compact runs at the end of a phase. m_perOwner counts unfinished tasks, so Launch and Finish
 * must change it in step.
 */
#include "engine/task/TaskScheduler.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace tilehost::engine {

namespace {
// Game time is a sum of frame steps; a wait of 0.3 s after three 0.1 s steps must be over.
constexpr double kTimeTolerance = 1e-9;

std::string TaskLabel(const TaskRecord& record)
{
    return record.name.empty() ? std::string("Task: ") : "Task '" + record.name + "': ";
}
} // namespace

// Handles share the records and may outlive the scheduler, so each record is marked done for them.
TaskScheduler::~TaskScheduler()
{
    for (auto& record : m_tasks) {
        if (record->coroutine) record->coroutine.destroy();
        record->coroutine = {};
        record->step = nullptr;
        record->done = true;
    }
}

TaskHandle TaskScheduler::Start(OwnerId owner, Task body, std::string name)
{
    auto record = std::make_shared<TaskRecord>();
    record->owner = owner;
    record->name = std::move(name);
    record->coroutine = body.Release();
    // Release returns null for a Task that was moved from or already released.
    if (!record->coroutine) throw Error("cannot start a task whose body was already started");
    // The body can await a child in its very first step, so the promise needs both values before
    // Launch resumes it.
    record->coroutine.promise().scheduler = this;
    record->coroutine.promise().owner = owner;
    return Launch(std::move(record));
}

TaskHandle TaskScheduler::Start(OwnerId owner, StepFunction step, std::string name)
{
    if (!step) throw Error("cannot start a task without a step function");
    auto record = std::make_shared<TaskRecord>();
    record->owner = owner;
    record->name = std::move(name);
    record->step = std::move(step);
    return Launch(std::move(record));
}

TaskHandle TaskScheduler::Launch(std::shared_ptr<TaskRecord> record)
{
    m_tasks.push_back(record);
    ++m_perOwner[record->owner];
    Advance(*record);
    return TaskHandle(std::move(record));
}

void TaskScheduler::Advance(TaskRecord& record)
{
    record.running = true;
    for (;;) {
        Wait next = Wait::Finished();
        try {
            if (record.coroutine) {
                record.coroutine.resume();
                auto& promise = record.coroutine.promise();
                if (record.coroutine.done()) {
                    if (promise.error) std::rethrow_exception(promise.error);
                } else {
                    // The co_await that suspended the body left its wait in the promise.
                    next = std::move(promise.wait);
                }
            } else {
                next = record.step();
            }
            // A step function may hand back a wait that is already over; go on at once, as a
            // C++ body does.
            if (!record.stopRequested && next.kind != Wait::Kind::Finished && next.IsSatisfied()) continue;
        } catch (const std::exception& e) {
            LogException(TaskLabel(record) + e.what());
            next = Wait::Finished();
        } catch (...) {
            LogException(TaskLabel(record) + "unknown error");
            next = Wait::Finished();
        }
        if (record.stopRequested || next.kind == Wait::Kind::Finished) break;
        record.wait = std::move(next);
        // A NextFrame wait begun in frame 7 thus resumes in frame 8 at the earliest.
        record.suspendFrame = m_time.FrameCount();
        record.suspendedAtEndOfFrame = m_inEndOfFrame;
        if (record.wait.kind == Wait::Kind::Seconds)
            record.resumeAt = m_time.TimeSinceStart() + record.wait.seconds;
        record.running = false;
        return;
    }
    record.running = false;
    Finish(record);
}

void TaskScheduler::Finish(TaskRecord& record)
{
    if (record.done) return;
    record.done = true;
    // Destroying the frame or the step may run destructors that start or stop other tasks.
    auto coroutine = std::exchange(record.coroutine, {});
    auto step = std::move(record.step);
    record.step = nullptr;
    record.wait = {};
    // Dropping the entry at zero matters because HasTasks tests only for the key's presence.
    if (--m_perOwner[record.owner] <= 0) m_perOwner.erase(record.owner);
    if (coroutine) coroutine.destroy();
}

void TaskScheduler::Stop(const TaskHandle& task)
{
    auto& record = task.Record();
    if (!record || record->done) return;
    // A coroutine may not be destroyed while it is executing, so a task that stops itself is only
    // flagged and Advance finishes it.
    if (record->running)
        record->stopRequested = true; // ends when its step returns
    else
        Finish(*record);
}

int TaskScheduler::StopByName(OwnerId owner, std::string_view name)
{
    if (!HasTasks(owner)) return 0;
    int stopped = 0;
    // Finish can run destructors that start tasks and grow m_tasks, so the loop walks a copy.
    for (auto record : std::vector(m_tasks)) {
        if (record->owner == owner && !record->done && record->name == name) {
            Stop(TaskHandle(record));
            ++stopped;
        }
    }
    return stopped;
}

int TaskScheduler::StopOwner(OwnerId owner)
{
    if (!HasTasks(owner)) return 0;
    int stopped = 0;
    for (auto record : std::vector(m_tasks)) {
        if (record->owner == owner && !record->done) {
            Stop(TaskHandle(record));
            ++stopped;
        }
    }
    return stopped;
}

bool TaskScheduler::HasTasks(OwnerId owner) const
{
    return m_perOwner.contains(owner);
}

std::size_t TaskScheduler::RunningCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_tasks.begin(), m_tasks.end(), [](const auto& r) { return !r->done; }));
}

bool TaskScheduler::ReadyToResume(const TaskRecord& record, bool endOfFrame) const
{
    if (record.done || record.running) return false;
    const auto frame = m_time.FrameCount();
    if (record.wait.kind == Wait::Kind::EndOfFrame) {
        // Suspended in the task step of frame 5, the task resumes at the end of frame 5; suspended
        // in that end-of-frame step, it waits for the end of frame 6.
        return endOfFrame && (record.suspendFrame < frame ||
                              (record.suspendFrame == frame && !record.suspendedAtEndOfFrame));
    }
    if (endOfFrame || record.suspendFrame >= frame) return false;
    switch (record.wait.kind) {
    case Wait::Kind::NextFrame:
        return true;
    case Wait::Kind::Seconds:
        return m_time.TimeSinceStart() + kTimeTolerance >= record.resumeAt;
    case Wait::Kind::Until:
    case Wait::Kind::Task:
        return record.wait.IsSatisfied();
    default:
        return false;
    }
}

void TaskScheduler::RunPhase(bool endOfFrame)
{
    m_inEndOfFrame = endOfFrame;
    // Tasks started during the phase wait for their own turn; the snapshot keeps them out.
    for (auto record : std::vector(m_tasks)) {
        bool ready = false;
        try {
            // The check can call a task's own done predicate, which may throw; the error then ends
            // that task alone.
            ready = ReadyToResume(*record, endOfFrame);
        } catch (const std::exception& e) {
            LogException(TaskLabel(*record) + e.what());
            Finish(*record);
        }
        if (ready) Advance(*record);
    }
    m_inEndOfFrame = false;
    Compact();
}

void TaskScheduler::RunResumed()
{
    RunPhase(false);
}

void TaskScheduler::RunEndOfFrame()
{
    RunPhase(true);
}

void TaskScheduler::Compact()
{
    // RunningCount and the stop methods test done themselves because finished records linger until
    // this point.
    std::erase_if(m_tasks, [](const auto& record) { return record->done; });
}

} // namespace tilehost::engine
