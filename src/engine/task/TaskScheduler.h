#pragma once
// Runs frame-stepped tasks for their owners: starts them (the first step runs at once), resumes
// them in the frame's task step or end-of-frame step when their wait is over, and stops them by
// handle, by name or with their owner. An error thrown by a step is logged as an exception and
// ends that task only.
#include "engine/task/Task.h"
#include "engine/task/Time.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace tilehost::engine {

// One task: its body (a C++ coroutine or a step function) and what it waits for.
struct TaskRecord {
    OwnerId owner = 0;
    std::string name;
    Task::Handle coroutine;     // a C++ body, or
    std::function<Wait()> step; // a body driven from outside (script coroutines)
    Wait wait;
    std::int64_t suspendFrame = 0;      // frame in which the current wait began
    bool suspendedAtEndOfFrame = false; // the wait began in the end-of-frame step
    double resumeAt = 0;                // Seconds: game time to resume at
    bool running = false;               // inside its step right now
    bool done = false;
    bool stopRequested = false;
};

class TaskScheduler {
  public:
    // Called once per resumption; returns the next wait, or Wait::Finished() to end the task.
    using StepFunction = std::function<Wait()>;

    explicit TaskScheduler(const Time& time) : m_time(time) {}
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    TaskHandle Start(OwnerId owner, Task body, std::string name = {});
    TaskHandle Start(OwnerId owner, StepFunction step, std::string name = {});

    void Stop(const TaskHandle& task);
    int StopByName(OwnerId owner, std::string_view name); // every running task of that name
    int StopOwner(OwnerId owner);
    bool HasTasks(OwnerId owner) const;
    std::size_t RunningCount() const;

    // Frame steps.
    void RunResumed();
    void RunEndOfFrame();

  private:
    TaskHandle Launch(std::shared_ptr<TaskRecord> record);
    void Advance(TaskRecord& record); // runs steps until the task waits or ends
    void Finish(TaskRecord& record);
    bool ReadyToResume(const TaskRecord& record, bool endOfFrame) const;
    void RunPhase(bool endOfFrame);
    void Compact();

    const Time& m_time;
    std::vector<std::shared_ptr<TaskRecord>> m_tasks;
    std::unordered_map<OwnerId, int> m_perOwner;
    bool m_inEndOfFrame = false;
};

} // namespace tilehost::engine
