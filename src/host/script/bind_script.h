#pragma once
// Script surface of the script-bound components (needs the engine's bindings first).
namespace tilehost::lua {
class Registry;
}

namespace tilehost::host {
void BindScript(lua::Registry& r);
}
