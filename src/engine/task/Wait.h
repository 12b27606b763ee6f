#pragma once
// What a frame-stepped task waits for before its next step, and the handle of a started task.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tilehost::engine {

using OwnerId = std::int64_t; // the instance id of the object that owns tasks or timers

struct TaskRecord;

// A started task. Copyable; an empty handle is a task that never ran and counts as done.
class TaskHandle {
  public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskRecord> record) : m_record(std::move(record)) {}

    bool IsDone() const; // finished, failed or stopped
    bool IsRunning() const { return !IsDone(); }
    const std::string& Name() const;
    OwnerId Owner() const;
    const std::shared_ptr<TaskRecord>& Record() const { return m_record; }
    explicit operator bool() const { return m_record != nullptr; }
    friend bool operator==(const TaskHandle&, const TaskHandle&) = default;

  private:
    std::shared_ptr<TaskRecord> m_record;
};

// Awaitables for C++ task bodies.
struct NextFrame {};    // resume in the next frame's task step
struct WaitForSeconds { // resume once this many scaled game seconds have passed (never this frame)
    double seconds = 0;
};
struct EndOfFrame {}; // resume after rendering, at the end of the current frame

// The wait a task hands back to the scheduler. Script tasks build these directly.
struct Wait {
    enum class Kind { NextFrame, Seconds, EndOfFrame, Until, Task, Finished };

    Kind kind = Kind::NextFrame;
    double seconds = 0;
    std::function<bool()> done; // Until: polled once per frame in the task step
    TaskHandle task;            // Task: resume when that task is done

    static Wait ForNextFrame() { return {}; }
    static Wait ForSeconds(double s) { return {Kind::Seconds, s, {}, {}}; }
    static Wait ForEndOfFrame() { return {Kind::EndOfFrame, 0, {}, {}}; }
    static Wait Until(std::function<bool()> isDone) { return {Kind::Until, 0, std::move(isDone), {}}; }
    static Wait ForTask(TaskHandle handle) { return {Kind::Task, 0, {}, std::move(handle)}; }
    static Wait Finished() { return {Kind::Finished, 0, {}, {}}; }

    // Until the object reports IsDone(); the wait shares ownership of it.
    template <class T> static Wait UntilDone(std::shared_ptr<T> pollable)
    {
        return Until([p = std::move(pollable)] { return p == nullptr || p->IsDone(); });
    }

    // A wait that is over the moment it is given (a done task, a completed download).
    bool IsSatisfied() const;
};

} // namespace tilehost::engine
