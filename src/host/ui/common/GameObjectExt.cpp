/*
 * Finds objects and components below a given object and clears its children. The component lookups
 * first find the object with FindGO or FindGOInChild and pass the result, null included, on to
 * ComponentOf.
 */
#include "host/ui/common/GameObjectExt.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "host/script/GameObjectLuaCompExt.h"

namespace tilehost::host {

namespace {
engine::GameObject* SearchChildren(engine::GameObject& go, const std::string& name)
{
    for (engine::Transform* child : go.GetTransform().Children()) {
        engine::GameObject& object = child->GetGameObject();
        if (object.Name() == name) return &object;
        // Descends before trying the next sibling: with children A and X, where A holds an X of
        // its own, the X inside A is returned.
        if (engine::GameObject* found = SearchChildren(object, name)) return found;
    }
    return nullptr;
}

engine::Object* ComponentOf(engine::GameObject* go, const std::string& type)
{
    if (go == nullptr) return nullptr;
    // A name the registry knows is looked up as a component class only, even when the object lacks
    // that component; just the unknown names are tried as Lua classes.
    if (go->GetWorld().Registry().Resolve(type) != nullptr) return go->GetComponent(type);
    return GameObjectLuaCompExt::GetComponentLuaComponent(*go, type);
}
} // namespace

engine::GameObject* GameObjectExt::FindGO(engine::GameObject* go, const std::string& path)
{
    if (engine::IsNull(go)) return nullptr;
    if (path.empty() || go->Name() == path) return go;
    engine::Transform* found = go->GetTransform().Find(path);
    return found ? &found->GetGameObject() : nullptr;
}

engine::GameObject* GameObjectExt::FindGOInChild(engine::GameObject* go, const std::string& name)
{
    if (engine::IsNull(go)) return nullptr;
    if (name.empty() || go->Name() == name) return go;
    return SearchChildren(*go, name);
}

engine::Object* GameObjectExt::FindComp(engine::GameObject* go, const std::string& path,
                                        const std::string& type)
{
    return ComponentOf(FindGO(go, path), type);
}

engine::Object* GameObjectExt::FindCompInChild(engine::GameObject* go, const std::string& name,
                                               const std::string& type)
{
    return ComponentOf(FindGOInChild(go, name), type);
}

void GameObjectExt::DestroyAllChild(engine::GameObject* parent)
{
    if (engine::IsNull(parent)) return;
    for (int i = 0; i <= 10000; ++i) {
        engine::Transform* child = parent->GetTransform().GetChild(0);
        if (child == nullptr) return;
        // Detaching brings the next child to index 0 for the following round. Destroy alone would
        // leave this child there until the end of the frame.
        child->SetParent(nullptr);
        parent->GetWorld().Destroy(&child->GetGameObject());
    }
}

} // namespace tilehost::host
