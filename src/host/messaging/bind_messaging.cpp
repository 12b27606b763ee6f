#include "host/messaging/bind_messaging.h"

#include "host/core/SingletonManager.h"
#include "host/messaging/EventCenter.h"
#include "host/messaging/NotificationManager.h"
#include "host/messaging/NotificationType.h"
#include "lua/Callable.h"
#include "lua/Json.h"

#include <cmath>

namespace tilehost::host {

namespace {

using PLOV::MessageObject;
using PLOV::NotificationManager;

// An untyped value as scripts hand it over and get it back.
struct AnyValue {
    std::any value;
};

// An EventParams key from a script: booleans, numbers (integral ones as integers, as Lua keys
// them) and strings.
struct ParamKey {
    EventParams::Key key;
};

} // namespace
} // namespace tilehost::host

namespace tilehost::lua {

template <> struct Convert<host::AnyValue> {
    static void Push(lua_State* L, const host::AnyValue& v);
    static bool Is(lua_State*, int) { return true; }
    static host::AnyValue Get(lua_State* L, int i);
    static std::string Name() { return "any"; }
};

template <> struct Convert<host::ParamKey> {
    static void Push(lua_State* L, const host::ParamKey& k)
    {
        std::visit([L](const auto& v) { Convert<std::decay_t<decltype(v)>>::Push(L, v); }, k.key);
    }
    static bool Is(lua_State* L, int i)
    {
        int t = lua_type(L, i);
        return t == LUA_TBOOLEAN || t == LUA_TNUMBER || t == LUA_TSTRING;
    }
    static host::ParamKey Get(lua_State* L, int i)
    {
        switch (lua_type(L, i)) {
        case LUA_TBOOLEAN:
            return {lua_toboolean(L, i) != 0};
        case LUA_TSTRING:
            return {Convert<std::string>::Get(L, i)};
        case LUA_TNUMBER: {
            if (lua_isinteger(L, i)) return {static_cast<std::int64_t>(lua_tointeger(L, i))};
            lua_Integer n = 0;
            if (lua_numbertointeger(lua_tonumber(L, i), &n)) return {static_cast<std::int64_t>(n)};
            return {static_cast<double>(lua_tonumber(L, i))};
        }
        default:
            ThrowExpected(L, i, Name());
        }
    }
    static std::string Name() { return "boolean|number|string"; }
};

void Convert<host::AnyValue>::Push(lua_State* L, const host::AnyValue& any)
{
    const std::any& v = any.value;
    const std::type_info& t = v.type();
    if (!v.has_value()) {
        lua_pushnil(L);
    } else if (t == typeid(bool)) {
        lua_pushboolean(L, std::any_cast<bool>(v));
    } else if (t == typeid(double) || t == typeid(float)) {
        lua_pushnumber(L, static_cast<lua_Number>(*host::detail::NumberOf(v)));
    } else if (auto n = host::detail::NumberOf(v)) {
        lua_pushinteger(L, static_cast<lua_Integer>(*n));
    } else if (const auto* s = std::any_cast<std::string>(&v)) {
        Convert<std::string>::Push(L, *s);
    } else if (const auto* c = std::any_cast<const char*>(&v)) {
        Convert<const char*>::Push(L, *c);
    } else if (const auto* list = std::any_cast<host::PLOV::ObjectList>(&v)) {
        lua_createtable(L, static_cast<int>(list->size()), 0);
        for (std::size_t k = 0; k < list->size(); ++k) {
            Push(L, host::AnyValue{(*list)[k]});
            lua_rawseti(L, -2, static_cast<lua_Integer>(k + 1));
        }
    } else if (const auto* params = std::any_cast<host::EventParamsPtr>(&v)) {
        Convert<host::EventParamsPtr>::Push(L, *params);
    } else if (const auto* object = std::any_cast<host::SceneObject>(&v)) {
        PushObject(L, object->Get());
    } else if (const auto* json = std::any_cast<host::JsonObject>(&v)) {
        if (*json)
            PushJson(L, **json);
        else
            lua_pushnil(L);
    } else if (const auto* script = std::any_cast<ScriptValue>(&v)) {
        // Only into the environment that made it; a value of a disposed one is gone.
        if (script->IsValid() && script->Core().get() == &CoreOf(L))
            script->PushOnto(L);
        else
            lua_pushnil(L);
    } else {
        throw TypeError("a value of type " + host::TypeName(t) + " cannot be handed to scripts");
    }
}

host::AnyValue Convert<host::AnyValue>::Get(lua_State* L, int i)
{
    switch (lua_type(L, i)) {
    case LUA_TNONE:
    case LUA_TNIL:
        return {};
    case LUA_TBOOLEAN:
        return {lua_toboolean(L, i) != 0};
    case LUA_TNUMBER:
        if (lua_isinteger(L, i)) return {static_cast<std::int64_t>(lua_tointeger(L, i))};
        return {static_cast<double>(lua_tonumber(L, i))};
    case LUA_TSTRING:
        return {Convert<std::string>::Get(L, i)};
    case LUA_TUSERDATA:
        if (IsObject<host::EventParams>(L, i)) return {Convert<host::EventParamsPtr>::Get(L, i)};
        if (IsObject<engine::GameObject>(L, i))
            return {host::SceneObject(ToObject<engine::GameObject>(L, i))};
        break;
    default:
        break;
    }
    return {ScriptValue(L, i)};
}

} // namespace tilehost::lua

namespace tilehost::host {

namespace {

const char s_scriptKind = 0;

// A listener calling a script function; equal for the same function of the same environment, and
// not alive once that environment is disposed.
template <class... A, class Sig>
Callable<A...> ScriptListener(const lua::Callable<Sig>& fn, typename Callable<A...>::Function body)
{
    if (!fn.IsValid()) return {};
    lua::CallableKey key = fn.Key();
    CallableId id;
    id.kind = &s_scriptKind;
    id.function[0] = reinterpret_cast<std::uintptr_t>(key.function);
    id.function[1] = reinterpret_cast<std::uintptr_t>(key.env);
    id.target = key.target;
    return Callable<A...>(std::move(body), id, fn.FunctionName(), fn.TargetName(),
                          [fn] { return fn.IsValid(); });
}

using MsgFn = lua::Callable<void(std::shared_ptr<MessageObject>)>;
using ParamsFn = lua::Callable<void(EventParamsPtr)>;
using VoidFn = lua::Callable<void()>;
using IntFn = lua::Callable<void(std::int32_t)>;
using StringFn = lua::Callable<void(const std::string&)>;
using GameObjectFn = lua::Callable<void(engine::GameObject*)>;
using JsonFn = lua::Callable<void(const rapidjson::Document&)>;

NotificationManager::MsgCallback MsgListener(const MsgFn& fn)
{
    // Scripts get their own copy of the record: the queue drops its own after the dispatch.
    return ScriptListener<MessageObject>(
        fn, [fn](const MessageObject& m) { fn(std::make_shared<MessageObject>(m)); });
}
ParamsListener ListenerOf(const ParamsFn& fn)
{
    return ScriptListener<EventParamsPtr>(fn, [fn](const EventParamsPtr& p) { fn(p); });
}
VoidListener ListenerOf(const VoidFn& fn)
{
    return ScriptListener<>(fn, [fn] { fn(); });
}
IntListener ListenerOf(const IntFn& fn)
{
    return ScriptListener<std::int32_t>(fn, [fn](const std::int32_t& n) { fn(n); });
}
StringListener ListenerOf(const StringFn& fn)
{
    return ScriptListener<std::string>(fn, [fn](const std::string& s) { fn(s); });
}
SceneObjectListener ListenerOf(const GameObjectFn& fn)
{
    return ScriptListener<SceneObject>(fn, [fn](const SceneObject& o) { fn(o.Get()); });
}
JsonListener ListenerOf(const JsonFn& fn)
{
    return ScriptListener<JsonObject>(fn, [fn](const JsonObject& j) {
        static const rapidjson::Document s_null;
        fn(j ? *j : s_null);
    });
}

// The arguments from `first` to the top of the stack.
PLOV::ObjectList ReadArguments(lua_State* L, int first)
{
    PLOV::ObjectList out;
    for (int i = first; i <= lua_gettop(L); ++i)
        out.push_back(lua::Convert<AnyValue>::Get(L, i).value);
    return out;
}

int LuaNotify(lua_State* L)
{
    return lua::Guard(L, [L] {
        NotificationManager* nm = lua::ToObject<NotificationManager>(L, 1);
        if (nm == nullptr) lua::ThrowExpected(L, 1, "PLOV.NotificationManager");
        std::string name = lua::Convert<std::string>::Get(L, 2);
        nm->Notify(name, std::optional(ReadArguments(L, 3)));
        return 0;
    });
}

int LuaEmit(lua_State* L)
{
    return lua::Guard(L, [L] {
        IEventEmitter* emitter = lua::ToObject<IEventEmitter>(L, 1);
        if (emitter == nullptr) lua::ThrowExpected(L, 1, "IEventEmitter");
        std::string name = lua::Convert<std::string>::Get(L, 2);
        PLOV::ObjectList args = ReadArguments(L, 3);
        // A JSON event takes a script table as the JSON object it stands for.
        if (dynamic_cast<EventAction<JsonObject>*>(emitter->Find(name).get()) && !args.empty() &&
            lua_istable(L, 3)) {
            auto json = std::make_shared<rapidjson::Document>();
            lua::ReadJson(L, 3, *json, json->GetAllocator());
            args[0] = json;
        }
        emitter->Emit(name, args);
        return 0;
    });
}

int LuaRemoveAllListenersByObj(lua_State* L)
{
    return lua::Guard(L, [L] {
        IEventEmitter* emitter = lua::ToObject<IEventEmitter>(L, 1);
        if (emitter == nullptr) lua::ThrowExpected(L, 1, "IEventEmitter");
        // A host object by its own address, a script value by its identity.
        const void* obj = nullptr;
        if (lua::Box* box = lua::ToBox(L, 2))
            obj = box->holder->Get();
        else if (!lua_isnoneornil(L, 2))
            obj = lua_topointer(L, 2);
        emitter->RemoveAllListenersByObj(obj);
        return 0;
    });
}

// The no-argument kind reads its function itself: lua::Callable<void()> has no script type name.
enum class Op { On, Once, Remove };
template <Op op> int LuaVoidKind(lua_State* L)
{
    return lua::Guard(L, [L] {
        IEventEmitter* emitter = lua::ToObject<IEventEmitter>(L, 1);
        if (emitter == nullptr) lua::ThrowExpected(L, 1, "IEventEmitter");
        std::string name = lua::Convert<std::string>::Get(L, 2);
        VoidFn fn;
        if (!lua_isnoneornil(L, 3)) {
            if (!lua_isfunction(L, 3)) lua::ThrowExpected(L, 3, "function");
            fn = VoidFn(L, 3);
        }
        if constexpr (op == Op::On)
            emitter->On(name, ListenerOf(fn));
        else if constexpr (op == Op::Once)
            emitter->Once(name, ListenerOf(fn));
        else
            emitter->RemoveListener(name, ListenerOf(fn));
        return 0;
    });
}

template <class Fn> void BindListenerKind(lua::ClassBuilder<IEventEmitter>& c, const std::string& suffix)
{
    c.Method("On" + suffix,
             [](IEventEmitter& e, const std::string& name, Fn fn) { e.On(name, ListenerOf(fn)); })
        .Method("Once" + suffix,
                [](IEventEmitter& e, const std::string& name, Fn fn) { e.Once(name, ListenerOf(fn)); })
        .Method("RemoveListener" + suffix, [](IEventEmitter& e, const std::string& name, Fn fn) {
            e.RemoveListener(name, ListenerOf(fn));
        });
}

} // namespace

void BindMessaging(lua::Registry& r)
{
    r.Class<SingletonManager>("SingletonManager")
        .Static("DestroyAllSingleton", &SingletonManager::DestroyAllSingleton)
        .Static("Count", &SingletonManager::Count);

    using PLOV::NotificationType;
    r.Enum<NotificationType>("PLOV.NotificationType",
                             {{"Gun_Fire", NotificationType::Gun_Fire},
                              {"Gun_KeyUp", NotificationType::Gun_KeyUp},
                              {"Throw_Bomb", NotificationType::Throw_Bomb},
                              {"Gathering_Stength", NotificationType::Gathering_Stength},
                              {"Controller_Change", NotificationType::Controller_Change},
                              {"SetGesture_RecongizeState", NotificationType::SetGesture_RecongizeState},
                              {"Gesture_Recongnize", NotificationType::Gesture_Recongnize},
                              {"Gesture_Recongnize_Result", NotificationType::Gesture_Recongnize_Result}});

    r.Class<MessageObject>("PLOV.MessageObject")
        .Constructor<>()
        .Factory([](const std::string& name, AnyValue value) {
            return std::make_shared<MessageObject>(name, std::move(value.value));
        })
        .Field("MsgName", &MessageObject::MsgName)
        .Property(
            "MsgValue", [](const MessageObject& m) { return AnyValue{m.MsgValue}; },
            [](MessageObject& m, AnyValue v) { m.MsgValue = std::move(v.value); });

    r.Class<NotificationManager>("PLOV.NotificationManager")
        .StaticProperty("Instance", [] { return NotificationManager::Instance(); })
        .Method("Init", &NotificationManager::Init)
        .Method("Subscribe", [](NotificationManager& nm, const std::string& name,
                                MsgFn fn) { nm.Subscribe(name, MsgListener(fn)); })
        .Method("UnSubscribe", [](NotificationManager& nm, const std::string& name,
                                  MsgFn fn) { nm.UnSubscribe(name, MsgListener(fn)); })
        .RawMethod("Notify", LuaNotify)
        .Method("Update", &NotificationManager::Update)
        .Method("Reset", &NotificationManager::Reset)
        .Method("Destroy", &NotificationManager::Destroy)
        .Method("PrintMsg", &NotificationManager::PrintMsg);

    r.Class<EventParams>("EventParams")
        .Constructor<>()
        .Method("Get", [](const EventParams& p, ParamKey key) { return AnyValue{p.Get(key.key)}; })
        .Method("Set",
                [](EventParams& p, ParamKey key, AnyValue value) { p.Set(key.key, std::move(value.value)); });

    auto emitter = r.Class<IEventEmitter>("IEventEmitter");
    emitter.Factory([] { return std::make_shared<IEventEmitter>(); });
    BindListenerKind<ParamsFn>(emitter, ""); // a bare function: the first kind, EventParams
    emitter.RawMethod("OnVoid", LuaVoidKind<Op::On>)
        .RawMethod("OnceVoid", LuaVoidKind<Op::Once>)
        .RawMethod("RemoveListenerVoid", LuaVoidKind<Op::Remove>);
    BindListenerKind<IntFn>(emitter, "Int");
    BindListenerKind<StringFn>(emitter, "String");
    BindListenerKind<GameObjectFn>(emitter, "GameObject");
    BindListenerKind<JsonFn>(emitter, "Json");
    emitter.RawMethod("Emit", LuaEmit)
        .Method("RemoveAllListeners", &IEventEmitter::RemoveAllListeners)
        .RawMethod("RemoveAllListenersByObj", LuaRemoveAllListenersByObj)
        .Method("Clear", &IEventEmitter::Clear);

    r.Class<EventCenter>("EventCenter").Base<IEventEmitter>().Static("GetInstance", [] {
        return EventCenter::GetInstance();
    });
}

} // namespace tilehost::host
