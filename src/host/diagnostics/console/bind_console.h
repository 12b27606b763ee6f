#pragma once
// Script surface of the in-game console: KSV.Console, its entry record and KSV.ServerConsole.
namespace tilehost::lua {
class Registry;
}

namespace tilehost::host {
void BindConsole(lua::Registry& r);
}
