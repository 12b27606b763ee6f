#pragma once
// A part of a game object. Components are created by their object (GameObject::AddComponent),
// owned by it, and destroyed with it.
#include "engine/scene/Object.h"

namespace tilehost::engine {

class Behaviour;
class GameObject;
class Transform;
class World;
struct ComponentClass;

class Component : public Object {
  public:
    GameObject& GetGameObject() const { return *m_gameObject; }
    Transform& GetTransform() const;
    World& GetWorld() const;
    // The registered class this component was made from; nullptr for an unregistered type.
    const ComponentClass* Class() const { return m_class; }

    // A component's name is its object's name.
    const std::string& Name() const override;
    void SetName(std::string name) override;

    bool IsAwake() const { return m_awake; } // Awake has run (the object was active once)
    // This component as a Behaviour, or nullptr: the engine asks on every add and activation,
    // so it is a flag rather than a dynamic_cast.
    Behaviour* AsBehaviour();

  protected:
    Component() = default;

    // Life cycle, called by the engine; an exception thrown here is logged, never propagated.
    virtual void Awake() {}     // once, inside AddComponent or when the object first becomes active
    virtual void OnDestroy() {} // once, when destroyed, if Awake ran

  private:
    friend class Behaviour;
    friend class GameObject;
    friend class World;
    GameObject* m_gameObject = nullptr;
    const ComponentClass* m_class = nullptr;
    bool m_awake = false;
    bool m_behaviour = false; // set by Behaviour's constructor
};

} // namespace tilehost::engine
