#pragma once
// Everything that lives in the scene: the objects and their life cycle, the loaded scenes, the
// component registry, and the clocks, tasks and timers the objects use. The Engine drives a World
// through its frame steps; tests may drive one directly.
#include "engine/scene/AssetRef.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/task/TaskScheduler.h"
#include "engine/task/Time.h"
#include "engine/task/TimerQueue.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tilehost::engine {

class Behaviour;
class ObjectTemplate;
struct PreparedObjects;

class World {
  public:
    // A scene's text and the name its errors give it (its file's path; empty: "scene 'Main'").
    struct SceneText {
        SceneText(std::string text, std::string origin = {})
            : text(std::move(text)), origin(std::move(origin))
        {
        }
        std::string text;
        std::string origin;
    };
    // Returns the scene of that name; throws tilehost::Error when there is none.
    using SceneSource = std::function<SceneText(const std::string& name)>;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The most recently made World that still exists, for code reached without one (scripts'
    // static lookups); nullptr when there is none.
    static World* Current();

    ComponentRegistry& Registry() { return m_registry; }
    Time& GetTime() { return m_time; }
    const Time& GetTime() const { return m_time; }
    TaskScheduler& Tasks() { return m_tasks; }
    TimerQueue& Timers() { return m_timers; }

    // A new active object in the active scene, a root or the last child of `parent`.
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr, bool rectTransform = false);

    // Destroys a game object (with its children and components) or a component at the end of
    // the frame. Null and destroyed objects are ignored; a transform is refused with an error.
    void Destroy(Object* object);
    // The same, at once: OnDisable and OnDestroy run before this returns.
    void DestroyImmediate(Object* object);
    // The object's root survives scene loads.
    void DontDestroyOnLoad(GameObject& object);

    // By name among the objects of all loaded scenes (depth first, roots in order), or by a path
    // "root/child/..." ("/" first: from a root). Only active objects unless asked.
    GameObject* Find(std::string_view nameOrPath, bool includeInactive = false) const;
    std::vector<GameObject*> RootObjects() const;

    // Scenes. A scene is loaded from the source by name; it replaces every object that is not
    // marked to survive. Inside a frame the load happens at the end of that frame, otherwise at
    // once; a missing or malformed scene fails here, before anything is replaced.
    void SetSceneSource(SceneSource source) { m_sceneSource = std::move(source); }
    void LoadScene(const std::string& name);
    const std::string& ActiveSceneName() const { return m_activeScene; }

    // A copy of a live object or a template, as a root or as the last child of `parent`, with
    // the original's local placement. References inside the copied hierarchy point to the copies.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject& Instantiate(const ObjectTemplate& original, Transform* parent = nullptr);

    void SetAssetResolver(AssetResolver resolver) { m_assetResolver = std::move(resolver); }
    const AssetResolver& GetAssetResolver() const { return m_assetResolver; }

    // Frame steps, in the order the Engine calls them.
    void BeginFrame(double unscaled, double real);
    void RunStarts();
    void RunUpdates();
    void RunResumedTasks() { m_tasks.RunResumed(); }
    void RunTimers() { m_timers.Run(); }
    void RunEndOfFrameTasks() { m_tasks.RunEndOfFrame(); }
    void RunDeferredDestruction(); // also performs a scene load asked for during the frame
    void EndFrame();               // frees the memory of what was destroyed
    bool InFrame() const { return m_inFrame; }

    // OnApplicationPause(paused) to every live behaviour.
    void BroadcastApplicationPause(bool paused);

    std::size_t ObjectCount() const { return m_objects.size(); }
    // The behaviours the frame's update walk calls.
    std::size_t UpdatingCount() const { return m_updateList.size() - m_updateHoles; }

  private:
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;

    void Wake(Component& component);
    void Enable(Behaviour& behaviour);
    void Disable(Behaviour& behaviour);
    void QueueStart(Behaviour& behaviour);
    void Unqueue(Behaviour& behaviour);
    void RefreshActivation(GameObject& root);
    void OnBehaviourEnabledChanged(Behaviour& behaviour);
    void DestroyObjectNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void RetireComponent(Component& component); // callbacks, tasks, timers, queues
    void CommitScene();
    void AddRoot(GameObject& object);
    void RemoveRoot(GameObject& object);
    template <class F> bool CallSafely(const Component& component, const char* what, F&& call);
    [[gnu::cold, gnu::noinline]] static void ReportCallbackError(const Component& component,
                                                                 const char* what);

    ComponentRegistry m_registry;
    Time m_time;
    TaskScheduler m_tasks{m_time};
    TimerQueue m_timers{m_time};
    AssetResolver m_assetResolver;
    SceneSource m_sceneSource;
    std::string m_activeScene;
    std::string m_pendingSceneName;
    std::unique_ptr<PreparedObjects> m_pendingScene; // built, inactive, waiting for the frame's end

    std::unordered_map<std::int64_t, std::unique_ptr<GameObject>> m_objects;
    std::vector<GameObject*> m_roots;
    std::vector<Handle<Object>> m_pendingDestroy;
    std::vector<std::unique_ptr<Object>> m_graveyard;
    std::vector<Behaviour*> m_startQueue;
    std::vector<Behaviour*> m_updateList;
    std::size_t m_updateHoles = 0;
    bool m_inFrame = false;
};

} // namespace tilehost::engine
