// Time, the engine log, scene loading, storage paths and what script tasks yield.
#include "lua/BindEngine.h"
#include "lua/ScriptTask.h"

#include "engine/assets/Storage.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace tilehost::lua {

namespace {
// Borrowed and read-only; null until SetScriptStorage runs, and CurrentStorage reports that as a
// script error.
const engine::Storage* g_storage = nullptr;

// Tags of the classes that only have statics.
struct TimeStatics {};
struct DebugStatics {};
struct SceneStatics {};
struct ApplicationStatics {};

// Asks for the world at each call instead of keeping it, so a script never works on a world that
// has been replaced.
engine::World& CurrentWorld()
{
    engine::World* world = engine::World::Current();
    if (world == nullptr) throw Error("no engine world is running");
    return *world;
}

// Throws rather than returning null, so the path getters can use the result directly.
const engine::Storage& CurrentStorage()
{
    if (g_storage == nullptr) throw Error("no storage paths are set");
    return *g_storage;
}

// A read-only view of the world's time. The timeScale setter bypasses it and goes through
// CurrentWorld, because it needs a Time it can change.
const engine::Time& Clock()
{
    return CurrentWorld().GetTime();
}
} // namespace

// Takes no ownership: the storage must stay alive for as long as it is set.
void SetScriptStorage(const engine::Storage* storage)
{
    g_storage = storage;
}

namespace detail {

// The getters are lambdas that run when a script reads the property. Registration therefore works
// before a world or storage exists, and the error comes with the read.
void BindEngineRuntime(Registry& r)
{
    using engine::TaskHandle;
    // The factory just wraps the number; the wait begins when a coroutine yields the value. The
    // number's range is not checked here.
    r.Class<WaitForSecondsValue>("Engine.WaitForSeconds")
        .Factory([](double s) { return WaitForSecondsValue{s}; })
        .Doc("s", "yielded from a coroutine: resumes it after s seconds");
    r.Class<WaitForEndOfFrameValue>("Engine.WaitForEndOfFrame")
        .Factory([] { return WaitForEndOfFrameValue{}; })
        .Doc("yielded from a coroutine: resumes it at the end of the frame");
    // There is no factory: a handle comes from Behaviour's StartCoroutine. The finished state is
    // offered as a property and as a method, so task.isDone and task:IsDone() give the same
    // answer.
    r.Class<TaskHandle>("Engine.Coroutine")
        .Property("isDone", &TaskHandle::IsDone)
        .Doc("whether the coroutine has finished")
        .Method("IsDone", &TaskHandle::IsDone)
        .Doc("whether the coroutine has finished")
        .Property("name", &TaskHandle::Name)
        .Doc("the name it was started under, if any");

    // With timeScale 0.5, a frame of 0.02 real seconds has deltaTime 0.01 and unscaledDeltaTime
    // 0.02. At 0, deltaTime is 0 too, so a pause menu has to run on the unscaled value.
    r.Class<TimeStatics>("Engine.Time")
        .StaticProperty("time", [] { return Clock().TimeSinceStart(); })
        .Doc("game seconds since the start (scaled)")
        .StaticProperty("deltaTime", [] { return Clock().DeltaTime(); })
        .Doc("game seconds of this frame (scaled)")
        .StaticProperty("unscaledDeltaTime", [] { return Clock().UnscaledDeltaTime(); })
        .Doc("seconds of this frame, not scaled")
        .StaticProperty("realtimeSinceStartup", [] { return Clock().RealTimeSinceStartup(); })
        .Doc("real seconds since the start")
        .StaticProperty("frameCount", [] { return Clock().FrameCount(); })
        .Doc("frames since the start")
        .StaticProperty(
            "timeScale", [] { return Clock().TimeScale(); },
            [](double scale) { CurrentWorld().GetTime().SetTimeScale(scale); })
        .Doc("how fast game time runs against real time (0 stops it)");

    // These call the log directly and not through CurrentWorld, so they need no running world.
    r.Class<DebugStatics>("Engine.Debug")
        .Static("Log", [](std::string m) { engine::LogInfo(std::move(m)); })
        .Doc("message", "writes message to the engine log")
        .Static("LogWarning", [](std::string m) { engine::LogWarning(std::move(m)); })
        .Doc("message", "writes message to the engine log as a warning")
        .Static("LogError", [](std::string m) { engine::LogError(std::move(m)); })
        .Doc("message", "writes message to the engine log as an error")
        .Static("LogException", [](std::string m) { engine::LogException(std::move(m)); })
        .Doc("message", "writes message to the engine log as an exception");

    // Loading waits for the end of the frame, so the script lines after LoadScene still run with
    // the old scene's objects.
    r.Class<SceneStatics>("Engine.SceneManager")
        .Static("LoadScene", [](std::string name) { CurrentWorld().LoadScene(name); })
        .Doc("sceneName", "loads Scenes/<sceneName>.json at the end of the frame, replacing the scene")
        .StaticProperty("activeSceneName", [] { return CurrentWorld().ActiveSceneName(); })
        .Doc("the name of the scene loaded last");

    // All four paths are read-only and come from the storage. Note that streamingAssetsPath maps
    // to PackagedAssetsPath, not to a folder below dataPath.
    r.Class<ApplicationStatics>("Engine.Application")
        .StaticProperty("persistentDataPath", [] { return CurrentStorage().PersistentDataPath(); })
        .Doc("the folder the game keeps its data in (the update folder is upd/ below it)")
        .StaticProperty("dataPath", [] { return CurrentStorage().DataPath(); })
        .Doc("the game's data folder")
        .StaticProperty("streamingAssetsPath", [] { return CurrentStorage().PackagedAssetsPath(); })
        .Doc("the packaged streaming assets (StreamingAssets/)")
        .StaticProperty("temporaryCachePath", [] { return CurrentStorage().TemporaryCachePath(); })
        .Doc("a folder for temporary files");
}

} // namespace detail
} // namespace tilehost::lua
