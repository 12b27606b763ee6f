// Time, the engine log, scene loading, storage paths and what script tasks yield.
#include "lua/BindEngine.h"
#include "lua/ScriptTask.h"

#include "engine/assets/Storage.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace tilehost::lua {

namespace {
const engine::Storage* g_storage = nullptr;

// Tags of the classes that only have statics.
struct TimeStatics {};
struct DebugStatics {};
struct SceneStatics {};
struct ApplicationStatics {};

engine::World& CurrentWorld()
{
    engine::World* world = engine::World::Current();
    if (world == nullptr) throw Error("no engine world is running");
    return *world;
}

const engine::Storage& CurrentStorage()
{
    if (g_storage == nullptr) throw Error("no storage paths are set");
    return *g_storage;
}

const engine::Time& Clock()
{
    return CurrentWorld().GetTime();
}
} // namespace

void SetScriptStorage(const engine::Storage* storage)
{
    g_storage = storage;
}

namespace detail {

void BindEngineRuntime(Registry& r)
{
    using engine::TaskHandle;
    r.Class<WaitForSecondsValue>("Engine.WaitForSeconds").Factory([](double s) {
        return WaitForSecondsValue{s};
    });
    r.Class<WaitForEndOfFrameValue>("Engine.WaitForEndOfFrame").Factory([] {
        return WaitForEndOfFrameValue{};
    });
    r.Class<TaskHandle>("Engine.Coroutine")
        .Property("isDone", &TaskHandle::IsDone)
        .Method("IsDone", &TaskHandle::IsDone)
        .Property("name", &TaskHandle::Name);

    r.Class<TimeStatics>("Engine.Time")
        .StaticProperty("time", [] { return Clock().TimeSinceStart(); })
        .StaticProperty("deltaTime", [] { return Clock().DeltaTime(); })
        .StaticProperty("unscaledDeltaTime", [] { return Clock().UnscaledDeltaTime(); })
        .StaticProperty("realtimeSinceStartup", [] { return Clock().RealTimeSinceStartup(); })
        .StaticProperty("frameCount", [] { return Clock().FrameCount(); })
        .StaticProperty(
            "timeScale", [] { return Clock().TimeScale(); },
            [](double scale) { CurrentWorld().GetTime().SetTimeScale(scale); });

    r.Class<DebugStatics>("Engine.Debug")
        .Static("Log", [](std::string m) { engine::LogInfo(std::move(m)); })
        .Static("LogWarning", [](std::string m) { engine::LogWarning(std::move(m)); })
        .Static("LogError", [](std::string m) { engine::LogError(std::move(m)); })
        .Static("LogException", [](std::string m) { engine::LogException(std::move(m)); });

    r.Class<SceneStatics>("Engine.SceneManager")
        .Static("LoadScene", [](std::string name) { CurrentWorld().LoadScene(name); })
        .StaticProperty("activeSceneName", [] { return CurrentWorld().ActiveSceneName(); });

    r.Class<ApplicationStatics>("Engine.Application")
        .StaticProperty("persistentDataPath", [] { return CurrentStorage().PersistentDataPath(); })
        .StaticProperty("dataPath", [] { return CurrentStorage().DataPath(); })
        .StaticProperty("streamingAssetsPath", [] { return CurrentStorage().PackagedAssetsPath(); })
        .StaticProperty("temporaryCachePath", [] { return CurrentStorage().TemporaryCachePath(); });
}

} // namespace detail
} // namespace tilehost::lua
