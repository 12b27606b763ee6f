/*
 * Joins the engine and the host at startup. InstallHost registers the component classes, hands the
 * bridge the list of script bindings, gives scripts the engine's storage and resources, and
 * installs the callbacks that serve scene assets, garbage collection and key texts. TemplateText
 * is one of these callbacks: it asks for the current engine at each call, so it reads from
 * whichever engine is current then, not from the one given to InstallHost.
 */
#include "host/setup/HostSetup.h"

#include "engine/animation/Animation.h"
#include "engine/assets/PackagedResources.h"
#include "engine/assets/TextAsset.h"
#include "engine/audio/AudioSource.h"
#include "engine/frame/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/text/Text.h"
#include "host/audio/AudioManager.h"
#include "host/audio/bind_audio.h"
#include "host/bridge/CSLuaBridge.h"
#include "host/bridge/CSLuaEnvComponent.h"
#include "host/bridge/bind_bridge.h"
#include "host/core/SnapshotSlot.h"
#include "host/core/bind_core.h"
#include "host/diagnostics/bind_diagnostics.h"
#include "host/diagnostics/console/Console.h"
#include "host/diagnostics/console/bind_console.h"
#include "host/messaging/MainComponent.h"
#include "host/messaging/bind_messaging.h"
#include "host/net/NetManagerCoroutine.h"
#include "host/net/bind_manager.h"
#include "host/net/session/NetComponents.h"
#include "host/net/session/bind_session.h"
#include "host/platform/PlatformResponse.h"
#include "host/platform/bind_platform.h"
#include "host/resources/ResManager.h"
#include "host/resources/bind_resources.h"
#include "host/resources/zip/bind_zip.h"
#include "host/script/LuaComponent.h"
#include "host/script/bind_script.h"
#include "host/security/KeyResource.h"
#include "host/security/bind_security.h"
#include "host/ui/common/bind_ui_common.h"
#include "host/ui/effects/bind_effects.h"
#include "host/ui/guide/bind_guide.h"
#include "host/ui/scroll/ScrollListItem.h"
#include "host/ui/scroll/bind_scroll.h"
#include "lua/BindEngine.h"
#include "lua/Environment.h"

namespace tilehost::host {

namespace {
// The text of the text component of a packaged object template ("Config/hmacKey"): the
// template is instantiated, read and destroyed at once.
std::optional<std::string> TemplateText(const std::string& path)
{
    // Without a current engine, its resources or the asset, the answer is none rather than an
    // error, which leaves the reaction to the caller.
    engine::Engine* engine = engine::Engine::Current();
    engine::PackagedResources* resources = engine ? engine->GetResources() : nullptr;
    if (resources == nullptr) return std::nullopt;
    auto asset = resources->LoadTextAsset(path);
    if (!asset) return std::nullopt;
    const auto original = engine::ObjectTemplate::Parse(asset->Text(), path);
    engine::World& world = engine->GetWorld();
    engine::GameObject& copy = world.Instantiate(original);
    std::optional<std::string> text;
    // The text is taken over before the copy is destroyed, because component points into that
    // copy. A template without a text component gives none, while a component with empty text
    // gives an empty string.
    if (auto* component = copy.GetComponentInChildren<engine::Text>(true)) text = component->GetText();
    world.DestroyImmediate(&copy);
    return text;
}
} // namespace

void RegisterHostComponents(engine::ComponentRegistry& registry)
{
    engine::RegisterAnimationComponents(registry);
    engine::RegisterAudioComponents(registry);
    engine::RegisterUiComponents(registry);
    RegisterBridgeComponents(registry);
    RegisterResourceComponents(registry);
    RegisterScriptComponents(registry);
    RegisterMessagingComponents(registry);
    RegisterNetComponents(registry);
    RegisterNetManagerComponents(registry);
    RegisterPlatformComponents(registry);
    RegisterAudioManagerComponents(registry);
    RegisterScrollComponents(registry);
    RegisterUiCommonComponents(registry);
    RegisterGuideComponents(registry);
    RegisterEffectComponents(registry);
    KSV::RegisterConsoleComponents(registry);
}

std::vector<CSLuaBridge::BindFunction> HostBindings()
{
    // BindEngine comes first because later bindings build on engine classes: the listener and the
    // atlas, for example, name engine::Behaviour as their base.
    return {lua::BindEngine, BindCore,     BindDiagnostics, BindBridge, BindResources,  BindScript,
            BindMessaging,   BindSecurity, BindZip,         BindNet,    BindNetManager, BindPlatform,
            BindAudio,       BindScroll,   BindUiCommon,    BindGuide,  BindEffects,    BindConsole};
}

void InstallHost(engine::Engine& engine)
{
    SnapshotThreads::ClaimMainThread();
    RegisterHostComponents(engine.GetWorld().Registry());
    engine::UiSystem::Install(engine);
    CSLuaBridge::SetBindings(HostBindings());
    lua::SetScriptStorage(engine.GetStorage());
    lua::SetScriptResources(engine.GetResources());
    engine.GetWorld().SetAssetResolver(ResolveSceneAsset);
    PaceScriptCollector(engine);
    ResManager::SetGarbageCollector([] {
        // The environment is looked up at each collection instead of being captured here, so one
        // made or disposed after setup is handled correctly. With none, or a disposed one, the
        // collector does nothing.
        if (lua::Environment* env = CSLuaBridge::ExistingEnv(); env && !env->IsDisposed()) {
            env->Tick();
            env->CollectGarbage();
        }
    });
    // hmacHelper::InitCore reads its key through KeyResource, so this loader has to be in place
    // before that call.
    KeyResource::SetTextLoader(TemplateText);
}

} // namespace tilehost::host
