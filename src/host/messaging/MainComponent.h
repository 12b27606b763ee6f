#pragma once
// The boot component `main` of the first scene: initialises the notification queue when it is
// created and pumps it once per frame. Without it nothing delivers notifications.
#include "engine/scene/Behaviour.h"
#include "engine/scene/ComponentRegistry.h"

namespace tilehost::host {

class main : public engine::Behaviour {
  protected:
    void Awake() override;
    void Update() override;
};

// Registers `main` and the messaging subsystem's other components with the engine.
void RegisterMessagingComponents(engine::ComponentRegistry& registry);

} // namespace tilehost::host
