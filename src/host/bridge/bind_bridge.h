#pragma once
// Script surface of the script environment's component: CSLuaEnvComponent.
namespace tilehost::lua {
class Registry;
}

namespace tilehost::host {
void BindBridge(lua::Registry& r);
}
