/*
 * Registers NetManagerCoroutine under the name that the NetManagerCS constructor asks for.
 */
#include "host/net/NetManagerCoroutine.h"

namespace tilehost::host {

void RegisterNetManagerComponents(engine::ComponentRegistry& registry)
{
    registry.Register<NetManagerCoroutine>("NetManagerCoroutine").Application();
}

} // namespace tilehost::host
