#pragma once
// The component NetManagerCS keeps on "DOV/NetCoroutine"; it has no behaviour of its own.
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"

namespace tilehost::host {

class NetManagerCoroutine : public engine::Component {};

// Registers NetManagerCoroutine with the engine.
void RegisterNetManagerComponents(engine::ComponentRegistry& registry);

} // namespace tilehost::host
