/*
 * Forwards the component's Awake and Update to the shared notification manager.
 */
#include "host/messaging/MainComponent.h"

#include "host/messaging/NotificationManager.h"

namespace tilehost::host {

void main::Awake()
{
    PLOV::NotificationManager::Instance()->Init();
}

void main::Update()
{
    // Throws if reached from inside a callback that this pump is running.
    PLOV::NotificationManager::Instance()->Update();
}

void RegisterMessagingComponents(engine::ComponentRegistry& registry)
{
    registry.Register<main>("main").Application();
}

} // namespace tilehost::host
