/*
 * Implements task handles, waits and the ownership of coroutine frames. Awaiting a child task
 * starts it through the parent's scheduler, then waits on the child's handle.
 */
#include "engine/task/Task.h"

#include "engine/core/Error.h"
#include "engine/task/TaskScheduler.h"

namespace tilehost::engine {

bool TaskHandle::IsDone() const
{
    return m_record == nullptr || m_record->done;
}

const std::string& TaskHandle::Name() const
{
    static const std::string none;
    return m_record ? m_record->name : none;
}

OwnerId TaskHandle::Owner() const
{
    return m_record ? m_record->owner : 0;
}

bool Wait::IsSatisfied() const
{
    switch (kind) {
    case Kind::Until:
        return !done || done();
    case Kind::Task:
        return task.IsDone();
    // Frame and time waits never count as already over, so even WaitForSeconds{0} suspends the
    // body.
    default:
        return false;
    }
}

Task::WaitAwaiter Task::promise_type::await_transform(Task&& child)
{
    if (scheduler == nullptr) throw Error("a task awaited another task before it was started");
    // Start runs the child's first step here; a child that ends in it lets the parent continue
    // without suspending.
    return {Wait::ForTask(scheduler->Start(owner, std::move(child)))};
}

Task& Task::operator=(Task&& other) noexcept
{
    if (this != &other) {
        if (m_handle) m_handle.destroy();
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Task::~Task()
{
    if (m_handle) m_handle.destroy();
}

} // namespace tilehost::engine
