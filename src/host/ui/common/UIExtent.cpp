/*
 * Finds an object at a path and returns one of its components or its click listener. ObjectAt is
 * the strict lookup that throws where GameObjectExt answers null, and both the component and the
 * listener calls rest on it.
 */
#include "host/ui/common/UIExtent.h"

#include "engine/core/Error.h"
#include "engine/scene/GameObject.h"

namespace tilehost::host {

engine::GameObject& UIExtent::ObjectAt(engine::GameObject* go, const std::string& path)
{
    if (engine::IsNull(go)) throw Error("[UIExtent]: no object given for path \"" + path + "\"");
    engine::Transform* found = go->GetTransform().Find(path);
    if (found == nullptr) throw Error("[UIExtent]: no object \"" + path + "\" below \"" + go->Name() + "\"");
    return found->GetGameObject();
}

engine::Component* UIExtent::GetUIComponent(engine::GameObject* go, const std::string& path,
                                            const std::string& type)
{
    return ObjectAt(go, path).GetComponent(type);
}

engine::GameObject& UIExtent::ListenerObject(engine::GameObject* go, const std::optional<std::string>& path)
{
    // Only an absent path means go itself; an empty string still counts as a path and is handed to
    // ObjectAt.
    if (path) return ObjectAt(go, *path);
    if (engine::IsNull(go)) throw Error("[UIExtent.GetUIListener]: no object given");
    return *go;
}

UIEventListener* UIExtent::GetUIListener(engine::GameObject* go, const std::optional<std::string>& path,
                                         std::int32_t index)
{
    engine::GameObject& object = ListenerObject(go, path);
    // -1 means that no index was given, so a listener that already exists keeps its m_index; 0 is
    // a real index and is stored.
    return index == -1 ? UIEventListener::Get(&object) : UIEventListener::Get(&object, index);
}

UIEventListener* UIExtent::GetUIListener(engine::GameObject* go, const std::optional<std::string>& path,
                                         const std::string& name)
{
    engine::GameObject& object = ListenerObject(go, path);
    return name.empty() ? UIEventListener::Get(&object) : UIEventListener::Get(&object, name);
}

} // namespace tilehost::host
