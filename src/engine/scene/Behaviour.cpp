/*
 * Forwards a component's enable changes, tasks and timers to its World, using the component's
 * InstanceId as the owner key. That key is what lets StopAllTasks and the CancelInvoke without
 * arguments reach this component's work alone. Starting a task needs an active object, while a
 * timer only needs a component that is not destroyed.
 */
#include "engine/scene/Behaviour.h"

#include "engine/core/Error.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace tilehost::engine {

void Behaviour::SetEnabled(bool enabled)
{
    // Setting the same value again must not notify the world twice.
    if (m_enabled == enabled) return;
    // Stored before the call, so the world already sees the new value when it reacts.
    m_enabled = enabled;
    if (!IsDestroyed()) GetWorld().OnBehaviourEnabledChanged(*this);
}

bool Behaviour::IsActiveAndEnabled() const
{
    return m_enabled && !IsDestroyed() && GetGameObject().ActiveInHierarchy();
}

namespace {
void RequireActive(const Behaviour& behaviour)
{
    // IsDestroyed comes first so that the hierarchy of a destroyed component's object is not
    // consulted.
    if (behaviour.IsDestroyed() || !behaviour.GetGameObject().ActiveInHierarchy())
        throw Error("cannot start a task on '" + behaviour.Name() + "': its object is inactive or destroyed");
}
} // namespace

TaskHandle Behaviour::StartTask(Task body, std::string name)
{
    RequireActive(*this);
    return GetWorld().Tasks().Start(InstanceId(), std::move(body), std::move(name));
}

TaskHandle Behaviour::StartTask(TaskScheduler::StepFunction step, std::string name)
{
    RequireActive(*this);
    return GetWorld().Tasks().Start(InstanceId(), std::move(step), std::move(name));
}

void Behaviour::StopTask(const TaskHandle& task)
{
    // A handle to another component's task is silently ignored.
    if (task.Owner() == InstanceId()) GetWorld().Tasks().Stop(task);
}

int Behaviour::StopTask(std::string_view name)
{
    return GetWorld().Tasks().StopByName(InstanceId(), name);
}

void Behaviour::StopAllTasks()
{
    GetWorld().Tasks().StopOwner(InstanceId());
}

TimerId Behaviour::InvokeRepeating(std::function<void()> tick, double delay, double period)
{
    if (IsDestroyed()) throw Error("cannot schedule a timer on a destroyed component");
    return GetWorld().Timers().Schedule(InstanceId(), delay, period, std::move(tick));
}

void Behaviour::CancelInvoke(TimerId id)
{
    GetWorld().Timers().Cancel(id);
}

void Behaviour::CancelInvoke()
{
    GetWorld().Timers().CancelOwner(InstanceId());
}

} // namespace tilehost::engine
