// The World's life cycle of components: callbacks at their edge, activation, destruction and
// the per-frame steps.
#include "engine/scene/World.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/Behaviour.h"

#include <algorithm>

namespace tilehost::engine {

namespace {

void CollectSubtree(GameObject& root, std::vector<GameObject*>& out)
{
    root.WalkSubtree([&](const GameObject& object) {
        out.push_back(const_cast<GameObject*>(&object));
        return GameObject::Walk::Descend;
    });
}

// Callbacks may destroy components or change the component list, so callers walk this snapshot and
// skip handles that have become null.
std::vector<Handle<Component>> ComponentHandles(const GameObject& object)
{
    std::vector<Handle<Component>> handles;
    for (Component* c : object.Components())
        handles.emplace_back(c);
    return handles;
}
} // namespace

// Stops every exception at the callback's edge, so one failing component does not keep the others
// from running. Returns false when the call threw.
template <class F> inline bool World::CallSafely(const Component& component, const char* what, F&& call)
{
    // The reporting stays out of line so that the per-frame loop keeps a small body.
    try {
        call();
        return true;
    } catch (...) {
        ReportCallbackError(component, what);
    }
    return false;
}

void World::ReportCallbackError(const Component& component, const char* what)
{
    const std::string cls = component.Class() ? component.Class()->fullName : std::string("component");
    // The object's path ("DOV/Lobby") tells which of several same-named objects failed.
    std::string path = component.Name();
    for (const Transform* up = component.GetGameObject().GetTransform().Parent(); up != nullptr;
         up = up->Parent())
        path = up->GetGameObject().Name() + "/" + path;
    const std::string where = cls + "." + what + " on '" + path + "'";
    try {
        // Rethrows the exception in flight to learn its type, so this may be called only from
        // inside a catch block; elsewhere a bare throw ends the program.
        throw;
    } catch (const std::exception& e) {
        LogException(e.what(), where);
    } catch (...) {
        LogException("unknown error", where);
    }
}

void World::Wake(Component& component)
{
    if (component.m_awake) return;
    // Set before the call, so Awake runs at most once even if it re-enters activation or throws.
    component.m_awake = true;
    CallSafely(component, "Awake", [&] { component.Awake(); });
}

// Makes a behaviour live and puts it in one of two queues: the start queue if Start has not run
// yet, otherwise the update list. Update therefore never comes before Start.
void World::Enable(Behaviour& behaviour)
{
    if (behaviour.m_live || behaviour.IsDestroyed() || behaviour.m_dying) return;
    behaviour.m_live = true;
    CallSafely(behaviour, "OnEnable", [&] { behaviour.OnEnable(); });
    if (!behaviour.m_live) return; // disabled or destroyed from inside OnEnable
    if (!behaviour.m_started) {
        QueueStart(behaviour);
    } else if (behaviour.m_updateIndex < 0 && behaviour.WantsUpdate()) {
        behaviour.m_updateIndex = static_cast<int>(m_updateList.size());
        m_updateList.push_back(&behaviour);
    }
}

void World::Disable(Behaviour& behaviour)
{
    if (!behaviour.m_live) return;
    // Cleared and unqueued before the callback, so a nested Disable returns at once and no Start
    // or Update can follow.
    behaviour.m_live = false;
    Unqueue(behaviour);
    CallSafely(behaviour, "OnDisable", [&] { behaviour.OnDisable(); });
}

void World::QueueStart(Behaviour& behaviour)
{
    if (behaviour.m_startIndex >= 0) return;
    behaviour.m_startIndex = static_cast<int>(m_startQueue.size());
    m_startQueue.push_back(&behaviour);
}

// Leaves a null in the slot instead of erasing it, because RunStarts or RunUpdates may be walking
// the list and the other behaviours' stored indices must stay right. Only update holes are
// counted: RunUpdates compacts that list later, while RunStarts clears the start queue whole. An
// index of -1 means not queued.
void World::Unqueue(Behaviour& behaviour)
{
    if (behaviour.m_startIndex >= 0) {
        m_startQueue[static_cast<std::size_t>(behaviour.m_startIndex)] = nullptr;
        behaviour.m_startIndex = -1;
    }
    if (behaviour.m_updateIndex >= 0) {
        m_updateList[static_cast<std::size_t>(behaviour.m_updateIndex)] = nullptr;
        behaviour.m_updateIndex = -1;
        ++m_updateHoles;
    }
}

void World::OnBehaviourEnabledChanged(Behaviour& behaviour)
{
    // Before Awake or while inactive nothing happens yet; RefreshActivation reads Enabled() when
    // the object becomes active.
    if (!behaviour.m_awake || !behaviour.GetGameObject().ActiveInHierarchy()) return;
    if (behaviour.Enabled())
        Enable(behaviour);
    else
        Disable(behaviour);
}

void World::RefreshActivation(GameObject& root)
{
    // Below an object whose own state stays, nothing changes: moving or toggling an object
    // costs nothing for the hierarchy under it.
    if (!root.m_dying) {
        const Transform* parent = root.GetTransform().Parent();
        const bool active =
            root.m_activeSelf && (parent == nullptr || parent->GetGameObject().m_activeInHierarchy);
        if (active == root.m_activeInHierarchy) return;
    }
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    // Held as handles because the callbacks below may destroy objects later in the list.
    std::vector<Handle<GameObject>> objects(subtree.begin(), subtree.end());
    for (const auto& handle : objects) {
        GameObject* object = handle.Get();
        if (object == nullptr || object->m_dying) continue;
        // Reads the parent's already updated state, so parents must come before their children in
        // the list.
        const Transform* parent = object->GetTransform().Parent();
        const bool active =
            object->m_activeSelf && (parent == nullptr || parent->GetGameObject().m_activeInHierarchy);
        // A callback run earlier in this loop may already have brought this object to the right
        // state through a nested refresh.
        if (active == object->m_activeInHierarchy) continue;
        object->m_activeInHierarchy = active;
        for (const auto& ch : ComponentHandles(*object)) {
            Component* c = ch.Get();
            // Stops handling this object's components once a callback has switched the object
            // back; the nested refresh has dealt with them.
            if (c == nullptr || object->m_activeInHierarchy != active) continue;
            Behaviour* b = c->AsBehaviour();
            if (active) {
                Wake(*c);
                // Checked again after Wake, since Awake may have destroyed or disabled the
                // behaviour or deactivated its object.
                if (b != nullptr && !b->IsDestroyed() && b->Enabled() && object->m_activeInHierarchy)
                    Enable(*b);
            } else {
                if (b != nullptr) Disable(*b);
                // Deactivation stops the component's tasks but leaves its timers, which are
                // cancelled only in RetireComponent.
                m_tasks.StopOwner(c->InstanceId());
            }
        }
    }
}

void World::Destroy(Object* object)
{
    if (IsNull(object) || object->m_destroyPending || object->m_dying) return;
    if (dynamic_cast<Transform*>(object) != nullptr)
        throw Error("a transform cannot be destroyed; destroy its game object instead");
    // The mark makes repeated calls no-ops, so an object is queued once.
    object->MarkDestroyPending();
    m_pendingDestroy.emplace_back(object);
}

void World::DestroyImmediate(Object* object)
{
    // m_dying keeps an OnDisable or OnDestroy that destroys its own object again from re-entering.
    // A pending mark is not checked, because deferred destruction arrives here with it set.
    if (IsNull(object) || object->m_dying) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        DestroyObjectNow(*go);
        return;
    }
    if (dynamic_cast<Transform*>(object) != nullptr)
        throw Error("a transform cannot be destroyed; destroy its game object instead");
    if (auto* component = dynamic_cast<Component*>(object)) DestroyComponentNow(*component);
}

void World::RetireComponent(Component& component)
{
    // Set first, so Enable refuses the component from here on, even when called from its own
    // OnDisable or OnDestroy.
    component.m_dying = true;
    if (Behaviour* b = component.AsBehaviour()) {
        Disable(*b);
        Unqueue(*b);
    }
    // A component that never woke gets no OnDestroy.
    if (component.m_awake) CallSafely(component, "OnDestroy", [&] { component.OnDestroy(); });
    // Comes after OnDestroy so that tasks and timers started in that callback are ended as well.
    m_tasks.StopOwner(component.InstanceId());
    m_timers.CancelOwner(component.InstanceId());
}

void World::DestroyComponentNow(Component& component)
{
    RetireComponent(component);
    GameObject& object = component.GetGameObject();
    // Looked up only after the callbacks, which may have added or removed components and so moved
    // the entries.
    auto it = std::find_if(object.m_components.begin(), object.m_components.end(),
                           [&](const auto& c) { return c.get() == &component; });
    component.MarkDestroyed();
    if (it != object.m_components.end()) {
        // The graveyard keeps the memory until EndFrame, so a component that destroys itself in
        // its own Update can still return through its code.
        m_graveyard.push_back(std::move(*it));
        object.m_components.erase(it);
    }
}

void World::DestroyObjectNow(GameObject& root)
{
    // While this runs, nothing can be moved into or out of the dying hierarchy (SetParent and
    // CreateGameObject refuse), so the subtree collected here is the whole of it.
    std::vector<GameObject*> done;
    CollectSubtree(root, done);
    // Works in passes over the whole subtree: first OnDisable everywhere, then OnDestroy, then
    // unlinking and marking. An OnDestroy thus finds the other objects disabled but not yet marked
    // destroyed.
    for (GameObject* object : done) {
        object->m_dying = true;
        if (object->m_activeInHierarchy) {
            object->m_activeInHierarchy = false;
            for (const auto& ch : ComponentHandles(*object))
                if (Component* c = ch.Get())
                    if (Behaviour* b = c->AsBehaviour()) Disable(*b);
        }
    }
    for (GameObject* object : done)
        for (const auto& ch : ComponentHandles(*object))
            if (Component* c = ch.Get()) RetireComponent(*c);
    Transform& transform = root.GetTransform();
    Transform::NoteHierarchyChange();
    // Only the subtree's root is unlinked; links inside the subtree stay as they are, since all of
    // it goes together.
    if (Transform* parent = transform.m_parent) {
        std::erase(parent->m_children, &transform);
        transform.m_parent = nullptr;
        if (!parent->GetGameObject().IsBeingDestroyed()) parent->OnChildrenChanged();
    } else {
        RemoveRoot(root);
    }
    for (GameObject* object : done) {
        for (auto& c : object->m_components)
            c->MarkDestroyed();
        object->MarkDestroyed();
        auto it = m_objects.find(object->InstanceId());
        if (it != m_objects.end()) {
            m_graveyard.push_back(std::move(it->second));
            m_objects.erase(it);
        }
    }
}

void World::BeginFrame(double unscaled, double real)
{
    m_time.BeginFrame(unscaled, real);
    // From here to EndFrame, LoadScene only prepares its scene and leaves the commit to
    // RunDeferredDestruction.
    m_inFrame = true;
}

void World::RunStarts()
{
    // The size is read anew on each pass, so behaviours enabled by a Start get their own Start in
    // this same step.
    for (std::size_t i = 0; i < m_startQueue.size(); ++i) {
        Behaviour* b = m_startQueue[i];
        if (b == nullptr) continue;
        m_startQueue[i] = nullptr;
        b->m_startIndex = -1;
        if (!b->m_live || b->m_started) continue;
        // Set before the call, so a Start that throws is not tried again.
        b->m_started = true;
        CallSafely(*b, "Start", [b] { b->Start(); });
        // Start may have disabled the behaviour; Enable then adds it to the update list when it is
        // next enabled.
        if (b->m_live && b->m_updateIndex < 0 && b->WantsUpdate()) {
            b->m_updateIndex = static_cast<int>(m_updateList.size());
            m_updateList.push_back(b);
        }
    }
    m_startQueue.clear();
}

void World::RunUpdates()
{
    // Behaviours enabled during this step wait for the next frame.
    const std::size_t count = m_updateList.size();
    // Goes by index because callbacks may append and reallocate the list. One disabled earlier in
    // the walk has become null and is skipped.
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = m_updateList[i];
        if (b != nullptr) CallSafely(*b, "Update", [b] { b->Update(); });
    }
    // Compacts only after the walk and renumbers the rest: [A, null, C] becomes [A, C], and C's
    // index goes from 2 to 1.
    if (m_updateHoles > 0) {
        std::erase(m_updateList, nullptr);
        for (std::size_t i = 0; i < m_updateList.size(); ++i)
            m_updateList[i]->m_updateIndex = static_cast<int>(i);
        m_updateHoles = 0;
    }
}

void World::RunDeferredDestruction()
{
    // Repeats until the queue stays empty, because an OnDestroy may ask for more destruction. Each
    // batch is moved out first so that those requests do not alter the vector being walked.
    while (!m_pendingDestroy.empty()) {
        auto batch = std::move(m_pendingDestroy);
        m_pendingDestroy.clear();
        for (const auto& handle : batch)
            DestroyImmediate(handle.Get());
    }
    // Comes last, so objects already due for destruction are gone before the scene is replaced.
    if (m_pendingScene) CommitScene();
}

void World::EndFrame()
{
    m_graveyard.clear();
    m_inFrame = false;
}

void World::BroadcastApplicationPause(bool paused)
{
    // Gathers the live behaviours before calling any, since a callback may change the roots or
    // children being walked; each is checked again just before its call.
    std::vector<Handle<Behaviour>> live;
    for (GameObject* root : m_roots) {
        std::vector<GameObject*> subtree;
        CollectSubtree(*root, subtree);
        for (GameObject* object : subtree)
            for (Component* c : object->Components())
                if (Behaviour* b = c->AsBehaviour(); b && b->m_live) live.emplace_back(b);
    }
    for (const auto& handle : live)
        if (Behaviour* b = handle.Get(); b && b->m_live)
            CallSafely(*b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
}

} // namespace tilehost::engine
