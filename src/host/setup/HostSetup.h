#pragma once
// Wires the host into an engine: every host component class into its registry, and every
// subsystem's script surface into each script environment the bridge makes.
#include "host/bridge/CSLuaBridge.h"

#include <vector>

namespace tilehost::engine {
class ComponentRegistry;
class Engine;
} // namespace tilehost::engine

namespace tilehost::host {

// Every host component class, under the names scenes and scripts use.
void RegisterHostComponents(engine::ComponentRegistry& registry);

// The engine's and every subsystem's script registrations, in dependency order.
std::vector<CSLuaBridge::BindFunction> HostBindings();

// Both of the above for this engine, and the engine's storage for scripts.
void InstallHost(engine::Engine& engine);

} // namespace tilehost::host
