/*
 * Wraps two bootstrap hooks for script-bound components. Fetching either hook starts the
 * environment if needed, so a failing bootstrap throws from here.
 */
#include "host/bridge/ScriptTables.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "host/bridge/CSLuaBridge.h"

namespace tilehost::host {

lua::ScriptTable NewScriptTable(const std::string& name, engine::Component& component,
                                const std::string& what)
{
    const auto& newLuaComponent = CSLuaBridge::NewLuaComponent();
    // A missing creation hook is tolerated: the caller gets an empty table and must cope with an
    // unbound component.
    if (!newLuaComponent) {
        engine::LogWarning(
            what + " '" + name +
            "': the bootstrap defines no CSCallLua_NewLuaComponent; the component stays unbound");
        return {};
    }
    return newLuaComponent(name, &component);
}

bool ScriptIsKindOf(const lua::ScriptTable& self, const std::string& className)
{
    const auto& isKindOf = CSLuaBridge::IsKindOf();
    // Unlike creation, this throws, as false would pass for a real answer.
    if (!isKindOf)
        throw Error("IsKindOf(\"" + className + "\"): the bootstrap defines no CSCallLua_IsKindOf");
    return isKindOf(self, className);
}

} // namespace tilehost::host
