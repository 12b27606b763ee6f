#pragma once
// Script surface of the script-bound components (needs the engine's bindings first).
namespace tilehost::lua {
class Registry;
}

namespace tilehost::host {
void BindScript(lua::Registry& r);
// The gesture components, their events and LuaInputGestureComponent (BindScript calls it).
void BindGestures(lua::Registry& r);
// The animator and LuaStateMachineComp (BindScript calls it).
void BindAnimator(lua::Registry& r);
} // namespace tilehost::host
