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

// The table's function `name` as a method callable of `table`; empty when it holds no function.
template <class Sig> lua::Callable<Sig> FetchScriptMethod(const lua::ScriptTable& table, const char* name)
{
    if (table.Get<lua::ScriptValue>(name).TypeName() != "function") return {};
    return lua::Callable<Sig>::Method(table, name);
}

// The component-creation hook's table for (name, component); none, with a warning naming the
// component's class (`what`), when the bootstrap defines no such hook.
lua::ScriptTable NewScriptTable(const std::string& name, engine::Component& component,
                                const std::string& what);

// The kind-test hook's answer for (self, className); an error when the bootstrap has no hook.
bool ScriptIsKindOf(const lua::ScriptTable& self, const std::string& className);

} // namespace tilehost::host
