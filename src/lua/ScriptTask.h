#pragma once
// A Lua coroutine as the body of a frame-stepped task. Each step resumes it; what it yields is
// the wait before the next step: nothing for one frame, Host.Engine.WaitForSeconds(s),
// Host.Engine.WaitForEndOfFrame(), a started task, another coroutine (run to its end first), or
// any object with an IsDone() method (a download). A Lua error ends the task with a ScriptError.
#include "lua/Reference.h"

#include "engine/task/TaskScheduler.h"

namespace tilehost::lua {

// What scripts yield to wait.
struct WaitForSecondsValue {
    double seconds = 0;
};
struct WaitForEndOfFrameValue {};

// The step function for the coroutine (or function, made a coroutine) at `index` of L.
engine::TaskScheduler::StepFunction MakeScriptTask(lua_State* L, int index);

// behaviour:YieldAndCallback(wait, callback), a raw method for any Engine.Behaviour: starts a
// task on the behaviour that waits once on `wait` (as a script task's yield: nil is a frame, a
// coroutine runs to its end first), then calls `callback`; a missing callback fails the task then.
int YieldAndCallback(lua_State* L);

} // namespace tilehost::lua
