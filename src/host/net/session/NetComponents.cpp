/*
 * Registers the channel's components and the heartbeat component, the latter under the name
 * HeartBeatService and Protocol ask for.
 */
#include "host/net/session/NetComponents.h"

#include "host/net/session/MonoHeartBeatService.h"
#include "host/net/websocket/NetWebSocketComp.h"

namespace tilehost::host {

void RegisterNetComponents(engine::ComponentRegistry& registry)
{
    RegisterNetWebSocketComponents(registry);
    registry.Register<MonoHeartBeatService>("MonoHeartBeatService").Application();
}

} // namespace tilehost::host
