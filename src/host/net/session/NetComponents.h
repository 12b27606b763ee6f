#pragma once
// Registers the networking components (the channel and the shared heartbeat) with the engine.
#include "engine/scene/ComponentRegistry.h"

namespace tilehost::host {

void RegisterNetComponents(engine::ComponentRegistry& registry);

} // namespace tilehost::host
