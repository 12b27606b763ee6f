/*
 * Runs the script environment's periodic housekeeping and rebuilds the script world on request.
 * Update ticks the environment by engine time, while an idle phase added to the engine gives its
 * collector a time budget each frame. A reset is a task that waits for the end of the frame, then
 * removes script components, singletons and the old environment in that order before loading the
 * scene.
 */
#include "host/bridge/CSLuaEnvComponent.h"

#include "engine/core/Error.h"
#include "engine/frame/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/task/Task.h"
#include "host/bridge/CSLuaBridge.h"
#include "host/bridge/ILuaComponent.h"
#include "host/core/SingletonManager.h"

#include <algorithm>
#include <vector>

namespace tilehost::host {

// Static, so the pacing carries on when the component is made anew.
float CSLuaEnvComponent::s_lastGCTime = 0;
float CSLuaEnvComponent::gcInterval = 1.0f;
float CSLuaEnvComponent::gcBudgetMs = 1.0f;

CSLuaEnvComponent* CSLuaEnvComponent::Create()
{
    engine::World* world = engine::World::Current();
    if (world == nullptr) throw Error("CSLuaEnvComponent.Create: no world is running");
    // Looking the object up by name first is what makes repeated calls return the same component.
    engine::GameObject* go = world->Find("CSLuaEnvGo", true);
    if (go == nullptr) {
        go = &world->CreateGameObject("CSLuaEnvGo");
        world->DontDestroyOnLoad(*go);
    }
    if (auto* existing = go->GetComponent<CSLuaEnvComponent>()) return existing;
    return go->AddComponent<CSLuaEnvComponent>();
}

void CSLuaEnvComponent::Update()
{
    const float now = static_cast<float>(GetWorld().GetTime().TimeSinceStart());
    // The comparison is strict: with an interval of 1 and a last step at 10.0, time 11.0 does
    // nothing and 11.01 runs a step.
    if (now - s_lastGCTime > gcInterval) {
        // ExistingEnv is used so that housekeeping never boots the scripts. The time below is
        // stored even when there is no environment.
        if (lua::Environment* env = CSLuaBridge::ExistingEnv()) env->Tick();
        s_lastGCTime = static_cast<float>(GetWorld().GetTime().TimeSinceStart());
    }
}

void CSLuaEnvComponent::DestroyScriptComponentsUnder(engine::GameObject& root)
{
    // Collected first, destroyed after: destroying changes the hierarchy being walked.
    std::vector<engine::Handle<engine::Object>> targets;
    std::vector<engine::GameObject*> pending{&root};
    while (!pending.empty()) {
        engine::GameObject* go = pending.back();
        pending.pop_back();
        for (engine::Component* component : go->Components())
            if (auto* script = dynamic_cast<ILuaComponent*>(component))
                if (engine::Object* target = script->csCompObj()) targets.emplace_back(target);
        // Children are pushed in reverse because the stack pops the last one first: for children A
        // and B, A and everything below it is visited before B.
        const auto& children = go->GetTransform().Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(&(*it)->GetGameObject());
    }
    for (const auto& target : targets)
        root.GetWorld().DestroyImmediate(target.Get());
}

// sceneName is taken by value because the task outlives the call that started it.
engine::Task CSLuaEnvComponent::ResetTask(CSLuaEnvComponent& self, std::string sceneName)
{
    co_await engine::EndOfFrame{};
    engine::World& world = self.GetWorld();
    engine::GameObject* dov = world.Find("DOV", true);
    if (dov == nullptr)
        throw Error("CSLuaEnvComponent.ResetLuaEnvAndLoadScene(\"" + sceneName +
                    "\"): there is no object \"DOV\"");
    DestroyScriptComponentsUnder(*dov);
    // Singletons may hold listeners of the old scripts; they go with the old environment.
    SingletonManager::DestroyAllSingleton();
    // Comes after both removals, since components and singletons may still hold values of the old
    // environment.
    CSLuaBridge::ReStart();
    world.LoadScene(sceneName);
}

void CSLuaEnvComponent::ResetLuaEnvAndLoadScene(const std::string& sceneName,
                                                std::optional<std::string> newParam)
{
    // Replaces any earlier text; passing none clears it.
    param = std::move(newParam);
    StartTask(ResetTask(*this, sceneName), "ResetLuaEnvAndLoadScene");
}

void PaceScriptCollector(engine::Engine& engine)
{
    engine.AddPhase(engine::FramePhase::Idle, [&engine] {
        // Fetched anew each frame, because a reset replaces the environment and a kept pointer
        // would dangle.
        lua::Environment* env = CSLuaBridge::ExistingEnv();
        lua::CollectorPacer* collector = env ? env->Collector() : nullptr;
        if (collector == nullptr) return;
        env->TidyIdentities(); // after the housekeeping's Tick, a slice a frame
        // Milliseconds become seconds, 1 giving 0.001; a negative setting counts as 0.
        const double budget = std::max(0.0, static_cast<double>(CSLuaEnvComponent::gcBudgetMs) / 1000);
        collector->RunFrame(budget, engine.FrameSpareSeconds());
    });
}

void RegisterBridgeComponents(engine::ComponentRegistry& registry)
{
    registry.Register<CSLuaEnvComponent>("CSLuaEnvComponent").Application().DisallowMultiple();
}

} // namespace tilehost::host
