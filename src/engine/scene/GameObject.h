#pragma once
// A scene object: a name, an active flag, a transform (always its first component) and further
// components in the order they were added. Made and destroyed through its World.
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace tilehost::engine {

class World;
struct ComponentClass;

class GameObject final : public Object {
  public:
    ~GameObject() override;

    World& GetWorld() const { return *m_world; }
    Transform& GetTransform() const { return *m_transform; }

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    // Activation wakes and enables the components of every object that becomes active in the
    // hierarchy; deactivation disables them and stops their tasks.
    void SetActive(bool active);

    // Adds a component; Awake (and OnEnable) run before it returns when the object is active.
    // Required companions are added first. Returns nullptr, with a warning in the log, when the
    // class allows one per object and there is one already. Adding RectTransform turns the plain
    // transform into one (keeping the hierarchy); adding a second transform returns nullptr.
    template <class T> T* AddComponent();
    Component* AddComponent(const ComponentClass& type);
    Component* AddComponent(std::string_view className); // resolved through the registry; throws

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    // The first component whose class has this full or plain name.
    Component* GetComponent(std::string_view className) const;
    // This object's and then its descendants' (depth first); inactive ones only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    // Every one of this object and its descendants, in the same order.
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // In order; the transform first. Destroyed components leave the list at once.
    std::vector<Component*> Components() const;
    int ComponentCount() const { return static_cast<int>(m_components.size()); }
    // The component at `index` (0 is the transform), for walks that must not allocate.
    Component* ComponentAt(int index) const { return m_components[static_cast<std::size_t>(index)].get(); }

    // Marked to survive scene loads (kept on the root of its hierarchy).
    bool IsPersistent() const;

    // Visits this object and its descendants depth first, children in order, without recursion
    // (hierarchies may be deeper than any call stack). `visit(const GameObject&)` returns
    // whether to go below the object it was given.
    enum class Walk { Descend, Skip, Stop };
    template <class F> void WalkSubtree(F&& visit) const;

  private:
    friend class World;
    GameObject(World& world, std::string name, bool rectTransform);
    // `cls` is type's registered class, or null when it has none.
    Component* AddOfType(std::type_index type, const ComponentClass* cls,
                         const std::function<std::unique_ptr<Component>()>& make);
    const ComponentClass* RegisteredClass(const std::type_info& type) const;
    Component* Attach(std::unique_ptr<Component> component, const ComponentClass* type);
    void ReplaceTransform(std::unique_ptr<Transform> transform, const ComponentClass* type);

    World* m_world;
    Transform* m_transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_persistent = false; // meaningful on roots
};

template <class T> T* GameObject::AddComponent()
{
    static_assert(std::is_base_of_v<Component, T>);
    return dynamic_cast<T*>(
        AddOfType(typeid(T), RegisteredClass(typeid(T)), [] { return std::unique_ptr<Component>(new T()); }));
}

template <class T> T* GameObject::GetComponent() const
{
    for (const auto& c : m_components)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponents() const
{
    std::vector<T*> result;
    for (const auto& c : m_components)
        if (auto* t = dynamic_cast<T*>(c.get())) result.push_back(t);
    return result;
}

template <class F> void GameObject::WalkSubtree(F&& visit) const
{
    std::vector<const GameObject*> stack{this};
    while (!stack.empty()) {
        const GameObject* object = stack.back();
        stack.pop_back();
        const Walk step = visit(*object);
        if (step == Walk::Stop) return;
        if (step == Walk::Skip) continue;
        const auto& children = object->m_transform->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(&(*it)->GetGameObject());
    }
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const
{
    T* found = nullptr;
    WalkSubtree([&](const GameObject& object) {
        if (!includeInactive && !object.m_activeInHierarchy) return Walk::Skip;
        found = object.GetComponent<T>();
        return found ? Walk::Stop : Walk::Descend;
    });
    return found;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const
{
    std::vector<T*> result;
    WalkSubtree([&](const GameObject& object) {
        if (!includeInactive && !object.m_activeInHierarchy) return Walk::Skip;
        for (T* t : object.GetComponents<T>())
            result.push_back(t);
        return Walk::Descend;
    });
    return result;
}

} // namespace tilehost::engine
