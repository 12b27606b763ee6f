// The one scene-touching helper of Common: manager objects under "DOV".
#include "host/core/Common.h"

#include "engine/core/Error.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace tilehost::host {

// Looks before it creates at both levels, child and component, so repeated calls with the same
// names give back the same component.
engine::Component* Common::AddDOVGameObject(const std::string& objName, const std::string& compName)
{
    engine::World* world = engine::World::Current();
    engine::GameObject* dov = world ? world->Find("DOV") : nullptr;
    if (dov == nullptr)
        throw Error("Common.AddDOVGameObject(\"" + objName + "\", \"" + compName +
                    "\"): there is no object \"DOV\"");
    // Resolved before the child is looked up or created, so an unknown class name throws without
    // leaving an empty child behind.
    const engine::ComponentClass& type = world->Registry().Require(compName);

    engine::GameObject* child = nullptr;
    if (engine::Transform* found = dov->GetTransform().Find(objName)) {
        child = &found->GetGameObject();
    } else {
        child = &world->CreateGameObject(objName, &dov->GetTransform());
    }
    // Compares the address of the class record, so only a component of exactly this class is
    // reused.
    for (engine::Component* component : child->Components())
        if (component->Class() == &type) return component;
    engine::Component* added = child->AddComponent(type);
    if (added == nullptr)
        throw Error("Common.AddDOVGameObject: cannot add " + compName + " to \"" + objName + "\"");
    return added;
}

} // namespace tilehost::host
