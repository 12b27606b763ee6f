#include "host/messaging/MainComponent.h"

#include "host/messaging/NotificationManager.h"

namespace tilehost::host {

void main::Awake()
{
    PLOV::NotificationManager::Instance()->Init();
}

void main::Update()
{
    PLOV::NotificationManager::Instance()->Update();
}

void RegisterMessagingComponents(engine::ComponentRegistry& registry)
{
    engine::ComponentClassOptions options;
    options.application = true;
    registry.Register<main>("main", options);
}

} // namespace tilehost::host
