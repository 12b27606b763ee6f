/*
 * Exposes the messaging classes and the singleton registry to scripts. Most entries forward
 * straight to a C++ member. The lambdas cover the places where script arguments need shaping
 * first: a variable argument list, a listener whose kind must be fixed by its type, or an object
 * that counts only by its identity. Notifications are queued and wait for Update, while an emitter
 * calls its listeners within Emit itself, so scripts see different timing from the two halves.
 */
#include "host/messaging/bind_messaging.h"

#include "host/core/SingletonManager.h"
#include "host/messaging/EventCenter.h"
#include "host/messaging/NotificationManager.h"
#include "host/messaging/NotificationType.h"
#include "lua/Registry.h"

namespace tilehost::host {

namespace {

using PLOV::MessageObject;
using PLOV::NotificationManager;
using Untyped = lua::VarArgs<std::any>;

// On<Kind>, Once<Kind> and RemoveListener<Kind> for the listener kind L.
// `arg` names what the listeners are called with.
template <class L>
void BindListenerKind(lua::ClassBuilder<IEventEmitter>& c, const std::string& suffix, std::string_view arg)
{
    // Builds the signature text shown in the docs: an arg of "value" gives "name,
    // listener(value)", and an empty arg gives "name, listener()".
    const std::string listener = "name, listener(" + std::string(arg) + ")";
    // The parameter type L settles which listener kind a script function becomes, so each kind
    // needs method names of its own. With the suffix "Int" the three names are OnInt, OnceInt and
    // RemoveListenerInt.
    c.Method("On" + suffix, [](IEventEmitter& e, const std::string& name, const L& l) { e.On(name, l); })
        .Doc(listener, "calls listener with the arguments of every Emit of name")
        .Method("Once" + suffix,
                [](IEventEmitter& e, const std::string& name, const L& l) { e.Once(name, l); })
        .Doc(listener, "calls listener at the next Emit of name only")
        .Method("RemoveListener" + suffix,
                [](IEventEmitter& e, const std::string& name, const L& l) { e.RemoveListener(name, l); })
        .Doc(listener, "stops calling listener for name");
}

// Only the first argument is ever looked at for JSON, and the emptiness test comes first because
// an Emit without values has no element 0. The conversion has to happen before Emit, which
// receives the values as they then stand.
void EmitFromScript(IEventEmitter& emitter, const std::string& name, Untyped args)
{
    // A JSON event takes a script table as the JSON object it stands for.
    if (!args.values.empty() && emitter.ArgumentType(name, 0) == typeid(JsonObject))
        lua::ReadUntypedAs<JsonObject>(args.values[0]);
    emitter.Emit(name, args.values);
}

} // namespace

void BindMessaging(lua::Registry& r)
{
    // The notification queue is not kept in this registry, so DestroyAllSingleton does not reach
    // it; its subscriptions are dropped through its own Reset.
    r.Class<SingletonManager>("SingletonManager")
        .Static("DestroyAllSingleton", &SingletonManager::DestroyAllSingleton)
        .Doc("destroys every registered singleton (the script reset does)")
        .Static("Count", &SingletonManager::Count)
        .Doc("the number of registered singletons");

    using PLOV::NotificationType;
    // The pairs are written out by hand, so a new enumerator stays unknown to scripts until it is
    // added here. The spellings are those of the enumerators and must match what scripts use.
    r.Enum<NotificationType>("PLOV.NotificationType",
                             {{"Gun_Fire", NotificationType::Gun_Fire},
                              {"Gun_KeyUp", NotificationType::Gun_KeyUp},
                              {"Throw_Bomb", NotificationType::Throw_Bomb},
                              {"Gathering_Stength", NotificationType::Gathering_Stength},
                              {"Controller_Change", NotificationType::Controller_Change},
                              {"SetGesture_RecongizeState", NotificationType::SetGesture_RecongizeState},
                              {"Gesture_Recongnize", NotificationType::Gesture_Recongnize},
                              {"Gesture_Recongnize_Result", NotificationType::Gesture_Recongnize_Result}});

    r.Untyped<EventParamsPtr>().Untyped<SceneObject>();

    // The two constructors mirror the two ways a message can exist: blank, or with both name and
    // payload. Both fields are bound directly to the members, without accessor methods in between.
    r.Class<MessageObject>("PLOV.MessageObject")
        .Constructor<>()
        .Doc("a notification with no name and no body")
        .Constructor<std::string, std::any>()
        .Doc("MsgName, MsgValue", "a notification of that name carrying MsgValue")
        .Field("MsgName", &MessageObject::MsgName)
        .Doc("the notification's name")
        .Field("MsgValue", &MessageObject::MsgValue)
        .Doc("its payload: the one value notified, or the list of them");

    // Notify hands over the whole list as an optional, which selects the overload that unwraps it.
    // Notify("a", 5) therefore carries 5, Notify("a", 1, 2) carries the list of both, and
    // Notify("a") carries an empty list, not an absent payload. Update raises an error when a
    // script calls it from inside a callback that Update is running.
    r.Class<NotificationManager>("PLOV.NotificationManager")
        .StaticProperty("Instance", [] { return NotificationManager::Instance(); })
        .Doc("the notification queue, made on first use")
        .Method("Init", &NotificationManager::Init)
        .Doc("called by the boot component main; nothing to do")
        .Method("Subscribe", &NotificationManager::Subscribe)
        .Doc("msgName, msgCallback(msg)",
             "calls msgCallback(msg) for each notification msgName (once per callback)")
        .Method("UnSubscribe", &NotificationManager::UnSubscribe)
        .Doc("msgName, msgCallback(msg)", "stops calling msgCallback for msgName")
        .Method("Notify", [](NotificationManager& nm, const std::string& name,
                             Untyped args) { nm.Notify(name, std::optional(std::move(args.values))); })
        .Doc("MsgName, ...", "queues MsgName with the values as its MsgValue (dropped when nothing "
                             "subscribed to it); main delivers it")
        .Method("Update", &NotificationManager::Update)
        .Doc("one pump step: delivers what is queued (main calls it every frame)")
        .Method("Reset", &NotificationManager::Reset)
        .Doc("drops every subscription except those whose name begins with \"_\"")
        .Method("Destroy", &NotificationManager::Destroy)
        .Doc("the same as Reset")
        .Method("PrintMsg", &NotificationManager::PrintMsg)
        .Doc("every name with its callbacks, as text");

    r.Class<EventParams>("EventParams")
        .Constructor<>()
        .Doc("an empty set of event parameters")
        .Method("Get", &EventParams::Get)
        .Doc("key", "the value stored under key, or nil")
        .Method("Set", &EventParams::Set)
        .Doc("key, value", "stores value under key");

    // The class builder is kept in a variable because the listener kinds are added to it by
    // separate calls below, each contributing three methods.
    auto emitter = r.Class<IEventEmitter>("IEventEmitter");
    emitter.Factory([] { return std::make_shared<IEventEmitter>(); }).Doc("an emitter with no listeners");
    // The empty suffix gives this kind the plain names On, Once and RemoveListener.
    BindListenerKind<ParamsListener>(emitter, "", "params"); // a bare function: the first kind, EventParams
    BindListenerKind<VoidListener>(emitter, "Void", "");
    BindListenerKind<IntListener>(emitter, "Int", "value");
    BindListenerKind<StringListener>(emitter, "String", "text");
    // The script name says GameObject while the C++ listener type says SceneObject; scripts depend
    // on the former.
    BindListenerKind<SceneObjectListener>(emitter, "GameObject", "gameObject");
    BindListenerKind<JsonListener>(emitter, "Json", "data");
    // Emit goes through EmitFromScript so that a table can become a JSON object.
    // RemoveAllListenersByObj compares by address alone, so it takes an identity and never needs
    // the object's type.
    emitter.Method("Emit", EmitFromScript)
        .Doc("name, ...", "calls every listener of name with the values, at once")
        .Method("RemoveAllListeners", &IEventEmitter::RemoveAllListeners)
        .Doc("name", "removes every listener of name")
        // A host object by its own address, a script value by its identity.
        .Method("RemoveAllListenersByObj",
                [](IEventEmitter& e, lua::ObjectIdentity obj) { e.RemoveAllListenersByObj(obj.address); })
        .Doc("obj", "removes every listener whose target is obj")
        .Method("Clear", &IEventEmitter::Clear)
        .Doc("removes every listener of every name");

    // Naming IEventEmitter as the base lets the shared emitter use the methods bound above, so
    // only the accessor is added here.
    r.Class<EventCenter>("EventCenter")
        .Base<IEventEmitter>()
        .Static("GetInstance", [] { return EventCenter::GetInstance(); })
        .Doc("the process-wide emitter, made on first use");
}

} // namespace tilehost::host
