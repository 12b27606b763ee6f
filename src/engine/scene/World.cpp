/*
 * Owns the game objects through m_objects, while m_roots only points at those without a parent, in
 * order. A scene load parses and builds the new objects first and holds them as pending;
 * CommitScene then destroys the old roots that are not persistent and activates the new ones, at
 * once outside a frame or from RunDeferredDestruction inside one. Cloning a live object goes
 * through a description of it that SceneBuilder builds anew. Destroyed objects wait in the
 * graveyard until it is cleared.
 */
#include "engine/scene/World.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/SceneBuilder.h"

#include <algorithm>
#include <unordered_set>

namespace tilehost::engine {

namespace {
World* g_current = nullptr;

// Scene names come from game scripts; keep them inside the scene folder.
void CheckSceneName(const std::string& name)
{
    bool bad = name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
               name.find('\0') != std::string::npos;
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash yields one more, empty part: for "a/" the
    // second pass starts at 2, the size, and the name is refused.
    while (!bad && start <= name.size()) {
        const auto end = std::min(name.find('/', start), name.size());
        const auto part = std::string_view(name).substr(start, end - start);
        bad = part.empty() || part == "." || part == "..";
        start = end + 1;
    }
    if (bad) throw Error("invalid scene name '" + name + "'");
}
} // namespace

World::World()
{
    g_current = this;
}

World::~World()
{
    // Works on a copy, newest root first, because each destruction removes an entry from m_roots.
    auto roots = RootObjects();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        DestroyImmediate(*it);
    m_graveyard.clear();
    m_objects.clear();
    if (g_current == this) g_current = nullptr;
}

World* World::Current()
{
    return g_current;
}

GameObject& World::CreateGameObject(std::string name, Transform* parent, bool rectTransform)
{
    if (parent != nullptr &&
        (&parent->GetWorld() != this || parent->IsDestroyed() || parent->GetGameObject().IsBeingDestroyed()))
        throw Error("cannot create '" + name + "' under a parent of another world or a destroyed one");
    std::unique_ptr<GameObject> object(new GameObject(*this, std::move(name), rectTransform));
    GameObject& ref = *object;
    m_objects.emplace(ref.InstanceId(), std::move(object));
    // Every object starts as a root, since SetParent takes a parentless transform out of the root
    // list when it links it to a parent.
    m_roots.push_back(&ref);
    if (parent != nullptr) ref.GetTransform().SetParent(parent, false);
    return ref;
}

void World::AddRoot(GameObject& object)
{
    m_roots.push_back(&object);
}

void World::RemoveRoot(GameObject& object)
{
    // From the back: teardown and scene loads remove the newest roots first.
    auto it = std::find(m_roots.rbegin(), m_roots.rend(), &object);
    // A reverse iterator's base() is one past its element, so it is advanced once to make base()
    // point at the element to erase.
    if (it != m_roots.rend()) m_roots.erase(std::next(it).base());
}

std::vector<GameObject*> World::RootObjects() const
{
    return m_roots;
}

void World::DontDestroyOnLoad(GameObject& object)
{
    if (object.IsDestroyed()) return;
    // The mark goes on the root because CommitScene looks at roots only; the whole tree then
    // survives.
    object.GetTransform().Root().GetGameObject().m_persistent = true;
}

GameObject* World::Find(std::string_view nameOrPath, bool includeInactive) const
{
    if (nameOrPath.find('/') != std::string_view::npos) {
        if (nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
        const auto slash = nameOrPath.find('/');
        const auto rootName = nameOrPath.substr(0, slash);
        // Root names may repeat, so the search goes on to the next root of that name when the rest
        // of the path is missing or inactive under this one.
        for (GameObject* root : m_roots) {
            if (root->Name() != rootName) continue;
            GameObject* found = root;
            if (slash != std::string_view::npos) {
                Transform* t = root->GetTransform().Find(nameOrPath.substr(slash + 1));
                found = t ? &t->GetGameObject() : nullptr;
            }
            if (found != nullptr && (includeInactive || found->ActiveInHierarchy())) return found;
        }
        return nullptr;
    }
    // An explicit stack filled in reverse, so that the first root or child is popped first.
    std::vector<GameObject*> stack(m_roots.rbegin(), m_roots.rend());
    while (!stack.empty()) {
        GameObject* object = stack.back();
        stack.pop_back();
        // Skipping an inactive object also skips everything below it, which is inactive too.
        if (!includeInactive && !object->ActiveInHierarchy()) continue;
        if (object->Name() == nameOrPath) return object;
        const auto& children = object->GetTransform().Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(&(*it)->GetGameObject());
    }
    return nullptr;
}

void World::LoadScene(const std::string& name)
{
    CheckSceneName(name);
    if (!m_sceneSource) throw Error("cannot load scene '" + name + "': no scene folder is set");
    SceneText scene = m_sceneSource(name);
    const std::string origin = scene.origin.empty() ? "scene '" + name + "'" : scene.origin;
    auto document = ParseJsonDocument(scene.text, origin);
    if (!document.IsObject() || !document.HasMember("objects") || !document["objects"].IsArray())
        throw Error(origin + " has no \"objects\" list");
    // Built (inactive) before anything is replaced, so a bad scene leaves the current one alone.
    auto prepared =
        std::make_unique<PreparedObjects>(SceneBuilder::Prepare(*this, document["objects"], nullptr, origin));
    // A second load in the same frame replaces the first, whose prepared objects already exist in
    // this world and must be destroyed.
    if (m_pendingScene) {
        for (const auto& root : m_pendingScene->roots)
            DestroyImmediate(root.Get());
    }
    m_pendingScene = std::move(prepared);
    m_pendingSceneName = name;
    if (!m_inFrame) CommitScene();
}

void World::CommitScene()
{
    // Taken out of the member first, so a callback below that loads another scene fills an empty
    // slot instead of touching this one.
    auto prepared = std::move(m_pendingScene);
    // The prepared roots are already in the root list, so they have to be told apart from the ones
    // being replaced.
    std::unordered_set<const GameObject*> fresh;
    for (const auto& root : prepared->roots)
        fresh.insert(root.Get());
    auto roots = RootObjects();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        if (!(*it)->m_persistent && !fresh.contains(*it)) DestroyImmediate(*it);
    // Set after the old objects' OnDestroy and before activation, so the new objects' callbacks
    // see the new name.
    m_activeScene = m_pendingSceneName;
    SceneBuilder::Activate(*prepared);
}

GameObject& World::Instantiate(const GameObject& original, Transform* parent)
{
    if (original.IsDestroyed()) throw Error("cannot clone a destroyed object");
    CloneSideTable side;
    auto description = SceneBuilder::Describe(original, side);
    return SceneBuilder::BuildClone(*this, description["object"], parent, side);
}

GameObject& World::Instantiate(const ObjectTemplate& original, Transform* parent)
{
    auto roots = SceneBuilder::Build(*this, original.Object(), parent, original.Origin());
    if (roots.empty()) throw Error(original.Origin() + ": the clone was destroyed while it was made");
    return *roots.front();
}

} // namespace tilehost::engine
