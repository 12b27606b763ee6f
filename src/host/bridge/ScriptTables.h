#pragma once
// What every script-bound component does with its table: make it through the component-creation
// hook, fetch its callbacks by name, and ask the kind-test hook.
#include "lua/Callable.h"
#include "lua/ScriptValue.h"

#include <string>

namespace tilehost::engine {
class Component;
}

namespace tilehost::host {

// `function` (read from the table's field `name`, a literal) as a method callable of `table`; empty
// when the field held no function.
template <class Sig>
lua::Callable<Sig> ScriptMethod(lua::ScriptFunction function, const lua::ScriptTable& table, const char* name)
{
    if (!function.IsValid()) return {};
    return lua::Callable<Sig>(std::move(function), table, lua::CallableName::Static(name));
}

// The table's function `name` (a literal) as a method callable of `table`; empty when it holds no
// function.
// Callbacks fetched together are better read in one go (ScriptTable::GetFunctions, ScriptMethod).
template <class Sig> lua::Callable<Sig> FetchScriptMethod(const lua::ScriptTable& table, const char* name)
{
    lua::ScriptFunction function;
    table.GetFunctions({&name, 1}, {&function, 1});
    return ScriptMethod<Sig>(std::move(function), table, name);
}

// The component-creation hook's table for (name, component); none, with a warning naming the
// component's class (`what`), when the bootstrap defines no such hook.
lua::ScriptTable NewScriptTable(const std::string& name, engine::Component& component,
                                const std::string& what);

// The kind-test hook's answer for (self, className); an error when the bootstrap has no hook.
bool ScriptIsKindOf(const lua::ScriptTable& self, const std::string& className);

} // namespace tilehost::host
