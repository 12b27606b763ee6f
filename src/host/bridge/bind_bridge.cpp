#include "host/bridge/bind_bridge.h"

#include "host/bridge/CSLuaEnvComponent.h"
#include "lua/Registry.h"

namespace tilehost::host {

void BindBridge(lua::Registry& r)
{
    r.Class<CSLuaEnvComponent>("CSLuaEnvComponent")
        .Base<engine::Behaviour>()
        .Static("Create", &CSLuaEnvComponent::Create)
        .Method("ResetLuaEnvAndLoadScene", &CSLuaEnvComponent::ResetLuaEnvAndLoadScene)
        .Field("param", &CSLuaEnvComponent::param)
        .StaticField("gcInterval", &CSLuaEnvComponent::gcInterval)
        .StaticField("s_lastGCTime", &CSLuaEnvComponent::s_lastGCTime);
}

} // namespace tilehost::host
