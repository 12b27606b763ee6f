#pragma once
// A component that can be enabled and gets the per-frame life cycle: OnEnable, Start (once, just
// before its first Update), Update (once per frame while enabled on an active object), OnDisable,
// OnApplicationPause. It also owns frame-stepped tasks, which stop when it is destroyed or its
// object is deactivated, and repeating timers, which run until cancelled or until it is destroyed.
#include "engine/scene/Component.h"
#include "engine/task/TaskScheduler.h"
#include "engine/task/TimerQueue.h"

#include <functional>
#include <string>

namespace tilehost::engine {

class Behaviour : public Component {
  public:
    Behaviour() { m_behaviour = true; }

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const; // enabled on an object that is active in the hierarchy
    bool HasStarted() const { return m_started; }

    // Starting needs an object that is active in the hierarchy; otherwise a tilehost::Error.
    TaskHandle StartTask(Task body, std::string name = {});
    TaskHandle StartTask(TaskScheduler::StepFunction step, std::string name = {});
    void StopTask(const TaskHandle& task);
    int StopTask(std::string_view name); // every task of this component started under that name
    void StopAllTasks();

    // First tick after `delay` game seconds, then every `period` seconds, until cancelled.
    TimerId InvokeRepeating(std::function<void()> tick, double delay, double period);
    void CancelInvoke(TimerId id);
    void CancelInvoke(); // every timer of this component

  protected:
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    // Whether Update does anything. A behaviour that answers false when it would join the
    // frame's update walk (after Start, or when enabled again later) stays out of it and costs
    // nothing per frame.
    virtual bool WantsUpdate() const { return true; }

  private:
    friend class World;
    bool m_enabled = true;
    bool m_live = false; // OnEnable ran and OnDisable has not yet
    bool m_started = false;
    int m_startIndex = -1;  // position in the world's start queue
    int m_updateIndex = -1; // position in the world's update list
};

inline Behaviour* Component::AsBehaviour()
{
    return m_behaviour ? static_cast<Behaviour*>(this) : nullptr;
}

} // namespace tilehost::engine
