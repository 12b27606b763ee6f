#include "lua/ScriptTask.h"

#include "lua/Callable.h"
#include "lua/ErrorBridge.h"
#include "lua/Objects.h"

#include "engine/core/Log.h"
#include "engine/scene/Behaviour.h"

#include <memory>
#include <vector>

namespace tilehost::lua {

namespace {
// The coroutines of one task: the body at the bottom, the coroutine it waits for on top.
struct TaskState {
    std::vector<ScriptRef> stack;
};

// The wait for the value on top of L; a coroutine goes onto the stack instead (returns nullopt).
std::optional<engine::Wait> WaitFor(lua_State* L, TaskState& state)
{
    int index = lua_gettop(L);
    if (lua_isnil(L, index)) return engine::Wait::ForNextFrame();
    if (lua_type(L, index) == LUA_TTHREAD) {
        state.stack.emplace_back(L, index);
        return std::nullopt;
    }
    if (IsObject<WaitForSecondsValue>(L, index))
        return engine::Wait::ForSeconds(ToObject<WaitForSecondsValue>(L, index)->seconds);
    if (IsObject<WaitForEndOfFrameValue>(L, index)) return engine::Wait::ForEndOfFrame();
    if (IsObject<engine::TaskHandle>(L, index))
        return engine::Wait::ForTask(*ToObject<engine::TaskHandle>(L, index));
    // Anything with IsDone(): polled once per frame through the script.
    ScriptTable target(L, index); // any value serves as a method target
    auto isDone = Callable<bool()>::Method(target, "IsDone");
    if (!isDone) throw TypeError("a script task cannot wait for a " + TypeNameAt(L, index));
    return engine::Wait::Until([isDone] {
        try {
            return isDone();
        } catch (const std::exception& e) {
            engine::LogException(std::string("script task wait: ") + e.what());
            return true; // the task goes on rather than waiting for ever
        }
    });
}

// Resumes the top coroutine; returns the next wait, or nullopt when the stack must be stepped again.
std::optional<engine::Wait> Resume(TaskState& state)
{
    lua_State* L = state.stack.back().Push("script task");
    StackRestore restore(L, lua_gettop(L) - 1);
    lua_State* co = lua_tothread(L, -1);
    if (lua_status(co) == LUA_OK && lua_gettop(co) == 0) { // already ran to its end
        state.stack.pop_back();
        return state.stack.empty() ? std::optional(engine::Wait::Finished()) : std::nullopt;
    }
    int results = 0;
    CoreOf(L).EnteringScript();
    int status = lua_resume(co, L, 0, &results);
    if (status == LUA_OK) {
        lua_pop(co, results);
        state.stack.pop_back();
        return state.stack.empty() ? std::optional(engine::Wait::Finished()) : std::nullopt;
    }
    if (status != LUA_YIELD) {
        std::string message = lua_tostring(co, -1) ? lua_tostring(co, -1) : "error in script task";
        luaL_traceback(L, co, nullptr, 0);
        std::string traceback = lua_tostring(L, -1);
        state.stack.clear();
        throw ScriptError(message, traceback);
    }
    // The first yielded value decides; the coroutine's stack is left empty for the next resume.
    if (results == 0)
        lua_pushnil(L);
    else {
        lua_xmove(co, L, results);
        lua_settop(L, lua_gettop(L) - results + 1);
    }
    return WaitFor(L, state);
}
constexpr const char* kYieldFactoryKey = "tilehost.YieldAndCallback";

// The task body of YieldAndCallback: yielding the value hands it to the task as its wait.
constexpr const char* kYieldFactory = R"(
local to_yield, callback = ...
return coroutine.create(function()
    coroutine.yield(to_yield)
    if callback == nil then error("YieldAndCallback: there is no callback to call", 0) end
    callback()
end))";

// Pushes the factory, compiled on first use.
void PushYieldFactory(lua_State* L)
{
    if (lua_getfield(L, LUA_REGISTRYINDEX, kYieldFactoryKey) == LUA_TFUNCTION) return;
    lua_pop(L, 1);
    if (luaL_loadstring(L, kYieldFactory) != LUA_OK) throw Error(lua_tostring(L, -1));
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kYieldFactoryKey);
}
} // namespace

int YieldAndCallback(lua_State* L)
{
    return Guard(L, [&] {
        engine::Behaviour* self = ToObject<engine::Behaviour>(L, 1);
        if (self == nullptr) ThrowExpected(L, 1, "Engine.Behaviour");
        lua_settop(L, 3);
        PushYieldFactory(L);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        ProtectedCall(L, 2, 1);
        self->StartTask(MakeScriptTask(L, -1));
        return 0;
    });
}

engine::TaskScheduler::StepFunction MakeScriptTask(lua_State* L, int index)
{
    index = lua_absindex(L, index);
    auto state = std::make_shared<TaskState>();
    if (lua_type(L, index) == LUA_TFUNCTION) {
        lua_State* co = lua_newthread(L);
        lua_pushvalue(L, index);
        lua_xmove(L, co, 1);
        state->stack.emplace_back(L, -1);
        lua_pop(L, 1);
    } else if (lua_type(L, index) == LUA_TTHREAD) {
        state->stack.emplace_back(L, index);
    } else {
        ThrowExpected(L, index, "coroutine");
    }
    return [state]() -> engine::Wait {
        for (;;) {
            if (state->stack.empty()) return engine::Wait::Finished();
            if (auto wait = Resume(*state)) return *wait;
        }
    };
}

} // namespace tilehost::lua
