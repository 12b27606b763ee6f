// Script surface of the script-bound components: LuaComponent and GameObjectLuaCompExt.
#include "host/script/bind_script.h"

#include "engine/animation/Animation.h"
#include "engine/scene/GameObject.h"
#include "host/script/GameObjectLuaCompExt.h"
#include "host/script/LuaComponent.h"
#include "host/script/LuaHandComponent.h"
#include "lua/Registry.h"
#include "lua/ScriptTask.h"

namespace tilehost::host {

// Binds the script components in one call and ends with the gesture and animator bindings, so a
// caller needs only this function for all of them. LuaComponent goes first, ahead of the hand and
// gesture components that name it as their base.
void BindScript(lua::Registry& r)
{
    // Two names sit side by side here. luaScriptName is the writable field that Awake reads once,
    // so changing it on a component that is already awake does not bind another class; scriptName
    // can only be read. After Dispose from script the component stays on its object but forwards
    // nothing more, not even the later OnDestroy, because the stored callbacks are gone.
    r.Class<LuaComponent>("LuaComponent")
        .Base<engine::Behaviour>()
        .Method("IsKindOf", LuaComponent::KindTest())
        .Doc("self, className", "whether the table self is of Lua class className or one derived from it")
        .RawMethod("YieldAndCallback", lua::YieldAndCallback)
        .Doc("wait, callback", "waits for wait (a yield value of a script task), then calls callback")
        .Method("Dispose", &LuaComponent::Dispose)
        .Doc("lets go of the script table")
        .Property(
            "luaScriptObj", [](const LuaComponent& c) { return c.luaScriptObj(); },
            [](LuaComponent& c, lua::ScriptTable t) { c.SetLuaScriptObj(std::move(t)); })
        .Doc("the component's script table")
        .Property("scriptName", [](const LuaComponent& c) { return c.scriptName(); })
        .Doc("the Lua class the component was made for")
        .Property(
            "csCompObj", [](const LuaComponent& c) { return c.csCompObj(); },
            [](LuaComponent& c, engine::Object* o) { c.SetCsCompObj(o); })
        .Doc("the engine object that stands for the component (destroying it removes the component)")
        .Field("luaScriptName", &LuaComponent::luaScriptName)
        .Doc("the Lua class to bind, as scenes give it");

    // normalizedTime is worked out from two other members and has no setter: a time of 1.5 in a
    // state of length 2 gives 0.75. To move the playback position a script writes time instead.
    // The zero-length case is answered with 0 to avoid a division by zero.
    r.Class<engine::AnimationState>("Engine.AnimationState")
        .ReadOnly("name", &engine::AnimationState::name)
        .Doc("the state's name")
        .Field("length", &engine::AnimationState::length)
        .Doc("the state's length in seconds")
        .Field("time", &engine::AnimationState::time)
        .Doc("the playback position in seconds")
        .Field("speed", &engine::AnimationState::speed)
        .Doc("the factor on the state's playback time")
        .Field("weight", &engine::AnimationState::weight)
        .Doc("the state's blend weight")
        .Field("enabled", &engine::AnimationState::enabled)
        .Doc("whether the state is playing")
        .Property("normalizedTime", &engine::AnimationState::NormalizedTime)
        .Doc("time divided by length (0 when the length is 0)");
    // Several methods are bound more than once under one name, and the script's arguments choose
    // between them: AddClip("idle", 1.5) makes a bare timed state, AddClip(clip, "idle") names a
    // clip's state, and AddClip(clip) uses the clip's own name. A member pointer carries no
    // default arguments, so the shorter forms of AddClip and CrossFade have lambdas of their own.
    // The casts on IsPlaying pick one overload each: the method IsPlaying asks about a named
    // state, the property isPlaying about any state.
    r.Class<engine::Animation>("Engine.Animation")
        .Base<engine::Behaviour>()
        .Method("AddClip", [](engine::Animation& a, const std::string& name,
                              double length) { return a.AddClip(name, length); })
        .Doc("name, length", "adds (or replaces) a bare timed state of length seconds")
        .Method("AddClip", [](engine::Animation& a, std::shared_ptr<engine::AnimationClip> clip,
                              const std::string& name) { return a.AddClip(std::move(clip), name); })
        .Doc("clip, name", "a state playing clip with its wrap mode, under name")
        .Method("AddClip",
                [](engine::Animation& a, std::shared_ptr<engine::AnimationClip> clip) {
                    // The pointer arrives by value and is moved on, so the state takes over this
                    // reference instead of adding one.
                    return a.AddClip(std::move(clip));
                })
        .Doc("clip", "a state playing clip under the clip's name")
        .Method("Play", &engine::Animation::Play)
        .Doc("name", "plays the named state from its start alone; false when there is no such state")
        .Method("CrossFade", [](engine::Animation& a, const std::string& name,
                                double fade) { return a.CrossFade(name, fade); })
        .Doc("name, fadeLength", "fades the state in over fadeLength seconds and the others out")
        .Method("CrossFade", [](engine::Animation& a, const std::string& name) { return a.CrossFade(name); })
        .Doc("name", "the same over 0.3 seconds")
        .Method("Stop", &engine::Animation::Stop)
        .Doc("stops every state")
        .Method("IsPlaying", static_cast<bool (engine::Animation::*)(const std::string&) const>(
                                 &engine::Animation::IsPlaying))
        .Doc("name", "whether the named state is playing")
        .Property("isPlaying",
                  static_cast<bool (engine::Animation::*)() const>(&engine::Animation::IsPlaying))
        .Doc("whether any state is playing");

    // These are static, so scripts call them on the class and pass the object as an argument. The
    // add and get helpers come in pairs, one returning the script table and one the engine-side
    // component. g_scripName is the same variable that LuaComponent::Awake takes its name from and
    // clears, so a value written by a script goes to the next component that wakes without a name.
    // isNull is needed beside Lua's own nil test because a reference to a destroyed object is not
    // nil.
    r.Class<GameObjectLuaCompExt>("GameObjectLuaCompExt")
        .StaticField("g_scripName", &GameObjectLuaCompExt::g_scripName)
        .Doc("the script name AddComponentLua hands to the component it is adding")
        .Static("AddComponentLua", &GameObjectLuaCompExt::AddComponentLua)
        .Doc("go, luaScriptName", "adds the component Lua class luaScriptName needs to go; its table")
        .Static("AddComponentLuaComponent", &GameObjectLuaCompExt::AddComponentLuaComponent)
        .Doc("go, luaScriptName", "the same, returning the added component")
        .Static("GetComponentLua", &GameObjectLuaCompExt::GetComponentLua)
        .Doc("go, luaScriptName", "the table of go's first script component of that Lua class, or nil")
        .Static("GetComponentLuaComponent", &GameObjectLuaCompExt::GetComponentLuaComponent)
        .Doc("go, luaScriptName", "the same, returning the component's engine object")
        .Static("RemoveComponentLua", &GameObjectLuaCompExt::RemoveComponentLua)
        .Doc("go, luaScriptName", "removes (at the end of the frame) every script component of that class")
        // isNull(obj): nil and destroyed engine objects are null.
        .Static("isNull", [](lua::ObjectIdentity obj) { return obj.isNull; })
        .Doc("obj", "whether obj is nil or a destroyed engine object")
        .Static("GetAnimationState", &GameObjectLuaCompExt::GetAnimationState)
        .Doc("ani, name", "the state name of the legacy animation ani, or nil")
        .Static("PlayFullScreenMovie", &GameObjectLuaCompExt::PlayFullScreenMovie)
        .Doc("path, bgColor, controlModeLua, scalingModeLua", "no movie player here: logs a warning, false");

    // Kept in a variable because the members are added over several statements, partly in a loop.
    auto hand = r.Class<LuaHandComponent>("LuaHandComponent");
    hand.Base<LuaComponent>();
    // Fields come from the event table, so a new row there reaches scripts with no change here.
    // The row for OnPut_End, for instance, gives a field of that name, described as called by the
    // hand animation event OnPutEnd.
    for (const LuaHandComponent::EventMethod& m : LuaHandComponent::EventMethods())
        hand.Field(m.fieldName, m.field)
            .Doc(std::string("function() called by the hand animation event ") + m.method);
    // Only the eleven events with a C++ method of their own are bound as methods. The others, such
    // as OnCPGStart and OnEvent1CallBack, exist only as names in the event table and are reached
    // through ReceiveAnimationEvent. Dispose is bound again to give this class its own
    // description; the base binding would run the same override.
    hand.Method("OnStartStart", &LuaHandComponent::OnStartStart)
        .Doc("calls OnStart_Start (nothing when it is empty)")
        .Method("OnStartAnCallBack", &LuaHandComponent::OnStartAnCallBack)
        .Doc("calls OnStart_An (nothing when it is empty)")
        .Method("OnStartEnd", &LuaHandComponent::OnStartEnd)
        .Doc("calls OnStart_End (nothing when it is empty)")
        .Method("OnLiPaiStartUp", &LuaHandComponent::OnLiPaiStartUp)
        .Doc("calls OnLiPaiStart_Up (nothing when it is empty)")
        .Method("OnLiPaiStartEnd", &LuaHandComponent::OnLiPaiStartEnd)
        .Doc("calls OnLiPaiStart_End (nothing when it is empty)")
        .Method("OnLiPaiEndEnd", &LuaHandComponent::OnLiPaiEndEnd)
        .Doc("calls OnLiPaiEnd_End (nothing when it is empty)")
        .Method("OnPutStart", &LuaHandComponent::OnPutStart)
        .Doc("calls OnPut_Start (nothing when it is empty)")
        .Method("OnPutHitTable", &LuaHandComponent::OnPutHitTable)
        .Doc("calls OnPut_HitTable (nothing when it is empty)")
        .Method("OnPutToPos", &LuaHandComponent::OnPutToPos)
        .Doc("calls OnPut_ToPos (nothing when it is empty)")
        .Method("OnCardToFinalPos", &LuaHandComponent::OnCardToFinalPos)
        .Doc("calls OnCPG_ToPos (nothing when it is empty)")
        .Method("OnPutEnd", &LuaHandComponent::OnPutEnd)
        .Doc("calls OnPut_End (nothing when it is empty)")
        .Method("Dispose", &LuaHandComponent::Dispose)
        .Doc("clears the 34 event fields, then lets go of the script table");

    // Has to stay after the LuaComponent binding above, which the gesture component names as its
    // base.
    BindGestures(r);
    BindAnimator(r);
}

} // namespace tilehost::host
