/*
 * Builds a scene object around its transform and handles adding components and switching activity.
 * The public ways to add a component meet in AddOfType, which settles transforms, duplicates and
 * companions before Attach takes ownership and starts the component. Waking, enabling and
 * refreshing activation are left to the World, which also supplies the class registry. Slot 0 of
 * the component list and m_transform must refer to the same transform, so both are changed
 * together.
 */
#include "engine/scene/GameObject.h"

#include "engine/core/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/World.h"

#include <algorithm>

namespace tilehost::engine {

GameObject::GameObject(World& world, std::string name, bool rectTransform)
    : Object(std::move(name)), m_world(&world)
{
    std::unique_ptr<Transform> transform;
    if (rectTransform)
        transform = std::make_unique<RectTransform>();
    else
        transform = std::make_unique<Transform>();
    // The transform is set up here rather than through Attach, so no Wake or Enable call is made
    // for it.
    transform->m_gameObject = this;
    transform->m_class = world.Registry().Find(rectTransform ? typeid(RectTransform) : typeid(Transform));
    transform->m_awake = true;
    m_transform = transform.get();
    m_components.reserve(2); // the transform and, most often, one component added at once
    m_components.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active)
{
    if (m_activeSelf == active || IsDestroyed()) return;
    m_activeSelf = active;
    Transform::NoteHierarchyChange();
    m_world->RefreshActivation(*this);
    // Told last, after activation was refreshed; a RectTransform parent passes this on to the
    // child listeners among its components.
    if (Transform* parent = m_transform->Parent()) parent->OnChildrenChanged();
}

std::vector<Component*> GameObject::Components() const
{
    // A snapshot of raw pointers: later additions do not show up in it, and ownership stays with
    // the object.
    std::vector<Component*> list;
    list.reserve(m_components.size());
    for (const auto& c : m_components)
        list.push_back(c.get());
    return list;
}

Component* GameObject::GetComponent(std::string_view className) const
{
    // A component of an unregistered class has a null m_class and cannot be found by name.
    for (const auto& c : m_components)
        if (c->m_class && (c->m_class->fullName == className || c->m_class->name == className))
            return c.get();
    return nullptr;
}

bool GameObject::IsPersistent() const
{
    // Only the root's flag counts; one set on a child has no effect while it has a parent.
    Transform& root = m_transform->Root();
    return root.GetGameObject().m_persistent;
}

Component* GameObject::AddComponent(const ComponentClass& type)
{
    if (!type.create) throw Error("component class '" + type.fullName + "' cannot be created by name");
    return AddOfType(type.type, &type, type.create);
}

const ComponentClass* GameObject::RegisteredClass(const std::type_info& type) const
{
    return m_world->Registry().Find(type);
}

Component* GameObject::AddComponent(std::string_view className)
{
    return AddComponent(m_world->Registry().Require(className));
}

Component* GameObject::AddOfType(std::type_index type, const ComponentClass* cls,
                                 const std::function<std::unique_ptr<Component>()>& make)
{
    if (IsDestroyed()) throw Error("cannot add a component to a destroyed object");
    // A registered class tells without comparing type names.
    const ComponentRegistry& registry = m_world->Registry();
    // With a registered class, comparing the address of its registry entry is enough; the type
    // index is the fallback when `cls` is null.
    if (cls != nullptr ? cls == &registry.TransformClass() : type == typeid(Transform)) {
        LogWarning("'" + Name() + "' already has a transform");
        return nullptr;
    }
    if (cls != nullptr ? cls == &registry.RectTransformClass() : type == typeid(RectTransform)) {
        // An existing RectTransform is returned as it is, so asking for one twice is harmless.
        if (!dynamic_cast<RectTransform*>(m_transform))
            ReplaceTransform(std::make_unique<RectTransform>(), cls);
        return m_transform;
    }
    if (cls != nullptr && cls->options.disallowMultiple) {
        for (const auto& c : m_components) {
            // Compares the exact class, so a component of a derived class does not count as a
            // duplicate.
            if (c->m_class == cls) {
                LogWarning("'" + Name() + "' already has a " + cls->fullName +
                           ", which allows one per object");
                return nullptr;
            }
        }
    }
    if (cls != nullptr) {
        for (const auto& required : cls->options.companions) {
            const ComponentClass& companion = m_world->Registry().Require(required);
            const bool present = std::any_of(m_components.begin(), m_components.end(), [&](const auto& c) {
                // typeid on a reference yields the dynamic type, so a companion is recognised even
                // if its m_class is null.
                const Component& existing = *c;
                return c->m_class == &companion || std::type_index(typeid(existing)) == companion.type;
            });
            // Recursive, so a companion's own companions go in before it. If A needs B and B needs
            // C, the order is C, B, A.
            if (!present) AddComponent(companion);
        }
    }
    return Attach(make(), cls);
}

Component* GameObject::Attach(std::unique_ptr<Component> component, const ComponentClass* type)
{
    Component* c = component.get();
    c->m_gameObject = this;
    c->m_class = type;
    // Stored before any callback runs, so code called from Wake already finds the component on
    // this object.
    m_components.push_back(std::move(component));
    if (m_activeInHierarchy) {
        m_world->Wake(*c);
        // Wake can run component code that destroys the component or deactivates the object, hence
        // the second look at both states before enabling.
        if (Behaviour* b = c->AsBehaviour(); b && !b->IsDestroyed() && b->Enabled() && m_activeInHierarchy)
            m_world->Enable(*b);
    }
    return c;
}

// The old transform must still be intact while TakeOver reads it. It is then marked destroyed, so
// its handles report null, and moved to the graveyard instead of being freed, which keeps raw
// pointers to it valid for now. The new one takes its place at the front, where the transform is
// expected.
void GameObject::ReplaceTransform(std::unique_ptr<Transform> transform, const ComponentClass* type)
{
    transform->m_gameObject = this;
    transform->m_class = type;
    transform->m_awake = true;
    transform->TakeOver(*m_transform);
    m_transform->MarkDestroyed();
    m_world->m_graveyard.push_back(std::move(m_components.front()));
    m_transform = transform.get();
    m_components.front() = std::move(transform);
}

} // namespace tilehost::engine
