#pragma once
// Script surface of the shared helpers: Common.
namespace tilehost::lua {
class Registry;
}

namespace tilehost::host {
void BindCore(lua::Registry& r);
}
