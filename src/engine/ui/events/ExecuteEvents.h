#pragma once
// Sends one UI event to the handlers of an object. Execute calls every enabled component of
// `target` that implements the handler; ExecuteHierarchy walks up from `root` to the first
// object that has one and sends it there. An exception from a handler is logged as an exception
// naming the object, and the others still run.
//
//   ExecuteEvents::Execute(go, data, &IPointerClickHandler::OnPointerClick);
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/events/EventHandlers.h"

#include <string>

namespace tilehost::engine {

class ExecuteEvents {
  public:
    template <class H, class D> static bool Execute(GameObject* target, D& data, void (H::*method)(D&))
    {
        if (IsNull(target) || !target->ActiveInHierarchy()) return false;
        bool handled = false;
        for (int i = 0; i < target->ComponentCount(); ++i) {
            Component* c = target->ComponentAt(i);
            auto* handler = dynamic_cast<H*>(c);
            if (handler == nullptr || !Usable(c)) continue;
            handled = true;
            try {
                (handler->*method)(data);
            } catch (const std::exception& e) {
                Report(*target, e.what());
            }
            if (IsNull(target) || target->ComponentCount() <= i) break; // changed by the handler
        }
        return handled;
    }

    template <class H, class D>
    static GameObject* ExecuteHierarchy(GameObject* root, D& data, void (H::*method)(D&))
    {
        GameObject* handler = GetEventHandler<H>(root);
        if (handler != nullptr) Execute(handler, data, method);
        return handler;
    }

    template <class H> static bool CanHandle(const GameObject* go)
    {
        if (IsNull(go) || !go->ActiveInHierarchy()) return false;
        for (int i = 0; i < go->ComponentCount(); ++i) {
            Component* c = go->ComponentAt(i);
            if (dynamic_cast<H*>(c) != nullptr && Usable(c)) return true;
        }
        return false;
    }

    // The object that would take the event: `root` or its nearest ancestor with a handler.
    template <class H> static GameObject* GetEventHandler(GameObject* root)
    {
        for (GameObject* go = root; !IsNull(go);) {
            if (CanHandle<H>(go)) return go;
            Transform* parent = go->GetTransform().Parent();
            go = parent ? &parent->GetGameObject() : nullptr;
        }
        return nullptr;
    }

  private:
    static bool Usable(Component* c)
    {
        auto* b = dynamic_cast<Behaviour*>(c);
        return b == nullptr || b->IsActiveAndEnabled();
    }
    static void Report(const GameObject& target, const char* what);
};

} // namespace tilehost::engine
