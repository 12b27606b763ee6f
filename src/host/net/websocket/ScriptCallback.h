#pragma once
// Script functions as host callbacks. A callback whose script environment was disposed (the
// scripts were reset) is skipped with one log line per call, never called into.
#include "engine/core/Log.h"
#include "lua/Callable.h"

#include <functional>
#include <string>
#include <utility>

namespace tilehost::host {

// Null for nil; `what` names the callback in the log line.
template <class... A>
std::function<void(const A&...)> ScriptCallback(lua::Callable<void(A...)> callable, std::string what)
{
    if (!callable.IsValid()) return {};
    return [callable = std::move(callable), what = std::move(what)](const A&... args) {
        if (!callable.IsValid()) {
            engine::LogWarning("[" + what + "]: callback skipped: its script environment is gone");
            return;
        }
        callable(args...);
    };
}

} // namespace tilehost::host
