#pragma once
// Script surface of the resource manager's script side: ResManager.
namespace tilehost::lua {
class Registry;
}

namespace tilehost::host {
void BindResources(lua::Registry& r);
}
