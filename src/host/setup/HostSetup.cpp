#include "host/setup/HostSetup.h"

#include "engine/animation/Animation.h"
#include "engine/frame/Engine.h"
#include "host/core/bind_core.h"
#include "host/core/bridge/bind_bridge.h"
#include "host/core/bridge/CSLuaEnvComponent.h"
#include "host/diagnostics/bind_diagnostics.h"
#include "host/messaging/MainComponent.h"
#include "host/messaging/bind_messaging.h"
#include "host/net/NetManagerCoroutine.h"
#include "host/net/bind_manager.h"
#include "host/resources/bind_resources.h"
#include "host/resources/ResManager.h"
#include "host/resources/zip/bind_zip.h"
#include "host/script/bind_script.h"
#include "host/script/LuaComponent.h"
#include "host/security/bind_security.h"
#include "lua/BindEngine.h"

namespace tilehost::host {

void RegisterHostComponents(engine::ComponentRegistry& registry)
{
    engine::RegisterAnimationComponents(registry);
    RegisterBridgeComponents(registry);
    RegisterResourceComponents(registry);
    RegisterScriptComponents(registry);
    RegisterMessagingComponents(registry);
    RegisterNetManagerComponents(registry);
}

std::vector<CSLuaBridge::BindFunction> HostBindings()
{
    return {lua::BindEngine, BindCore,      BindDiagnostics, BindBridge, BindResources,
            BindScript,      BindMessaging, BindSecurity,    BindZip,
            BindNetManager};
}

void InstallHost(engine::Engine& engine)
{
    RegisterHostComponents(engine.GetWorld().Registry());
    CSLuaBridge::SetBindings(HostBindings());
    lua::SetScriptStorage(engine.GetStorage());
}

} // namespace tilehost::host
