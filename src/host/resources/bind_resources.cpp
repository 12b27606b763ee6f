#include "host/resources/bind_resources.h"

#include "host/resources/ResManager.h"
#include "lua/Registry.h"

namespace tilehost::host {

void BindResources(lua::Registry& r)
{
    r.Class<ResManager>("ResManager")
        .Base<engine::Behaviour>()
        .Static("GetInstance", &ResManager::GetInstance)
        .Method("LoadLua", &ResManager::LoadLua)
        .StaticField("RemotLuaUrl", &ResManager::RemotLuaUrl);
}

} // namespace tilehost::host
