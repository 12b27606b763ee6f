#pragma once
// A table of named events. Each name maps to one event action, created on the first listener
// given for it with that listener's kind; later listeners of another kind fail with
// EventTypeError. Emitting is synchronous; a name nobody subscribed to is dropped.
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"
#include "host/messaging/EventAction.h"
#include "host/messaging/EventParams.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace tilehost::host {

// The listener kinds an emitter takes by name, in the order its overloads are declared.
using SceneObject = engine::Handle<engine::GameObject>;
using JsonObject = std::shared_ptr<rapidjson::Document>;

using ParamsListener = Listener<EventParamsPtr>;
using VoidListener = Listener<>;
using IntListener = Listener<std::int32_t>;
using StringListener = Listener<std::string>;
using SceneObjectListener = Listener<SceneObject>;
using JsonListener = Listener<JsonObject>;

class IEventEmitter {
  public:
    IEventEmitter() = default;
    virtual ~IEventEmitter() = default;
    IEventEmitter(const IEventEmitter&) = delete;
    IEventEmitter& operator=(const IEventEmitter&) = delete;

    void On(const std::string& name, const ParamsListener& listener);
    void On(const std::string& name, const VoidListener& listener);
    void On(const std::string& name, const IntListener& listener);
    void On(const std::string& name, const StringListener& listener);
    void On(const std::string& name, const SceneObjectListener& listener);
    void On(const std::string& name, const JsonListener& listener);

    void Once(const std::string& name, const ParamsListener& listener);
    void Once(const std::string& name, const VoidListener& listener);
    void Once(const std::string& name, const IntListener& listener);
    void Once(const std::string& name, const StringListener& listener);
    void Once(const std::string& name, const SceneObjectListener& listener);
    void Once(const std::string& name, const JsonListener& listener);

    // Nothing when the name has no entry.
    void RemoveListener(const std::string& name, const ParamsListener& listener);
    void RemoveListener(const std::string& name, const VoidListener& listener);
    void RemoveListener(const std::string& name, const IntListener& listener);
    void RemoveListener(const std::string& name, const StringListener& listener);
    void RemoveListener(const std::string& name, const SceneObjectListener& listener);
    void RemoveListener(const std::string& name, const JsonListener& listener);

    // Hands `args` to the name's event; nothing when the name has no entry.
    void Emit(const std::string& name, const Arguments& args = {});
    // The entry stays, with its kind.
    void RemoveAllListeners(const std::string& name);
    void RemoveAllListenersByObj(const void* obj);
    // Removes every entry; a name may then be used with another kind.
    void Clear();

    // The event of a name, or null.
    std::shared_ptr<IEventAction> Find(const std::string& name) const;
    // The type of the name's event argument at `position`; typeid(void) when there is none.
    const std::type_info& ArgumentType(const std::string& name, std::size_t position) const;

  private:
    template <class Action> IEventAction& AddEventAction(const std::string& name);
    template <class... A> void Subscribe(const std::string& name, const Listener<A...>& listener, bool once);
    template <class... A> void Unsubscribe(const std::string& name, const Listener<A...>& listener);

    std::map<std::string, std::shared_ptr<IEventAction>> m_eventCntr;
};

} // namespace tilehost::host
