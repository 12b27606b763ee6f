#pragma once
// Lookups of child objects and components by name or path below an object, and removal of all
// children. Every lookup answers nullptr when nothing matches.
#include "engine/scene/GameObject.h"

#include <string>

namespace tilehost::host {

class GameObjectExt {
  public:
    // `go` when its name equals `path` or `path` is empty; else the object at the relative path
    // ("a/b/c", names of successive children) below `go`.
    static engine::GameObject* FindGO(engine::GameObject* go, const std::string& path);
    // `go` when its name equals `name` or `name` is empty; else the first match of a depth-first
    // search in child order (a child's whole subtree before its next sibling).
    static engine::GameObject* FindGOInChild(engine::GameObject* go, const std::string& name);

    template <class T> static T* FindComp(engine::GameObject* go, const std::string& path)
    {
        engine::GameObject* found = FindGO(go, path);
        return found ? found->GetComponent<T>() : nullptr;
    }
    template <class T> static T* FindCompInChild(engine::GameObject* go, const std::string& name)
    {
        engine::GameObject* found = FindGOInChild(go, name);
        return found ? found->GetComponent<T>() : nullptr;
    }
    // By a name known at run time: a component class ("UI.Image", "Image") or else the Lua
    // class of a script-bound component (its host component is returned).
    static engine::Object* FindComp(engine::GameObject* go, const std::string& path, const std::string& type);
    static engine::Object* FindCompInChild(engine::GameObject* go, const std::string& name,
                                           const std::string& type);

    // Detaches the children of `parent` at once and destroys them at the end of the frame; at
    // most 10001 of them in one call. Nothing when `parent` is none.
    static void DestroyAllChild(engine::GameObject* parent);
};

} // namespace tilehost::host
