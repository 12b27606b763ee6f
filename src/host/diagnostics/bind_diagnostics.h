#pragma once
// Script surface of the logging front: KSV.Log and ExtendDebugClass.
namespace tilehost::lua {
class Registry;
}

namespace tilehost::host {
void BindDiagnostics(lua::Registry& r);
}
