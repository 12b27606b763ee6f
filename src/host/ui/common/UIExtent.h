#pragma once
// Lookups of a UI component or of a click listener at a path below an object. The path must name
// an existing object below `go` (an error naming the path otherwise); nothing is created but the
// listener. Without a path (none) the listener is that of `go` itself.
#include "host/ui/common/UIEventListener.h"

#include <optional>
#include <string>

namespace tilehost::host {

class UIExtent {
  public:
    // The object at `path` below `go`; an error when there is none.
    static engine::GameObject& ObjectAt(engine::GameObject* go, const std::string& path);

    template <class T> static T* GetUIComponent(engine::GameObject* go, const std::string& path)
    {
        return ObjectAt(go, path).GetComponent<T>();
    }
    // By component class name ("UI.Image", "Image").
    static engine::Component* GetUIComponent(engine::GameObject* go, const std::string& path,
                                             const std::string& type);

    // index -1: UIEventListener::Get(object), else Get(object, index).
    static UIEventListener* GetUIListener(engine::GameObject* go, const std::optional<std::string>& path,
                                          std::int32_t index = -1);
    // An empty name: Get(object), else Get(object, name).
    static UIEventListener* GetUIListener(engine::GameObject* go, const std::optional<std::string>& path,
                                          const std::string& name);

  private:
    static engine::GameObject& ListenerObject(engine::GameObject* go, const std::optional<std::string>& path);
};

} // namespace tilehost::host
