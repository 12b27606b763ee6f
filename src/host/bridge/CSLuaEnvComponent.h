#pragma once
// The component on the persistent object "CSLuaEnvGo" that runs the script environment's
// housekeeping at most once per `gcInterval` seconds, and can throw the whole script world away
// and start a fresh environment together with a new scene. Apart from it, after every frame the
// environment's collector takes its steps within `gcBudgetMs` (PaceScriptCollector).
#include "engine/scene/Behaviour.h"
#include "engine/task/Task.h"

#include <optional>
#include <string>

namespace tilehost::engine {
class ComponentRegistry;
class Engine;
class GameObject;
} // namespace tilehost::engine

namespace tilehost::host {

class CSLuaEnvComponent : public engine::Behaviour {
  public:
    static float s_lastGCTime; // engine time of the last housekeeping step
    static float gcInterval;   // minimum seconds between two steps
    // Milliseconds the collector may spend after each frame's work (more when the garbage rate
    // needs it, more in the time left before the next frame); `tilehost run --gc-budget`.
    static float gcBudgetMs;

    // Free text handed across a reset; scripts read and write it.
    std::optional<std::string> param;

    // The component on "CSLuaEnvGo", creating the object (kept across scene loads) and the
    // component when missing.
    static CSLuaEnvComponent* Create();

    // Stores `param` and, at the end of this frame, destroys every script-bound component under
    // "DOV" (active or not), restarts the environment and loads `sceneName`. Returns at once.
    void ResetLuaEnvAndLoadScene(const std::string& sceneName, std::optional<std::string> param);

  protected:
    void Update() override;

  private:
    static engine::Task ResetTask(CSLuaEnvComponent& self, std::string sceneName);
    static void DestroyScriptComponentsUnder(engine::GameObject& root);
};

void RegisterBridgeComponents(engine::ComponentRegistry& registry);

// Runs the script environment's collector steps after each frame of `engine`, within
// CSLuaEnvComponent::gcBudgetMs, and a slice of the housekeeping's pass that forgets destroyed
// objects (Environment::TidyIdentities).
void PaceScriptCollector(engine::Engine& engine);

} // namespace tilehost::host
