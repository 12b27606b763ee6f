// Script surface of the UI lookups and listeners. The callbacks of a listener are fields that
// scripts assign a function (nil clears one); the component lookups take a class name or the
// name of a Lua class.
#include "host/ui/common/bind_ui_common.h"

#include "host/ui/common/AtlasAsset.h"
#include "host/ui/common/GameObjectExt.h"
#include "host/ui/common/UIExtent.h"
#include "lua/AnyValue.h"
#include "lua/BindEngine.h"
#include "lua/HostCallback.h"
#include "lua/Registry.h"
#include "lua/ScriptValue.h"

namespace tilehost::host {

namespace {
using engine::GameObject;

// Lets a script fetch a listener, assign functions to its callback fields and trigger the events
// by hand. The bound event methods do not call the C++ handlers, which need an event object; they
// go straight to Click or Notify, just as those handlers do. A scripted click therefore meets the
// same guard as a pointer click: after one of them is accepted, the other is refused for the rest
// of the frame.
void BindListener(lua::Registry& r)
{
    using L = UIEventListener;
    using Ignored = lua::VarArgs<lua::ScriptValue>; // the event argument scripts may pass
    // The Get forms share one script name and differ in their arguments, as in Get(go), Get(go, 3)
    // and Get(go, "buy"); the lambdas choose the C++ overload, because &L::Get alone would be
    // ambiguous. Callback fields are bound by member pointer, so they are the same std::function
    // members that Click and Notify test before calling.
    r.Class<L>("KSV.UIEventListener")
        .Base<engine::Behaviour>()
        .Static("Get", [](GameObject* go) { return L::Get(go); })
        .Doc("go", "the listener of the object, added when there is none; an error for a missing object")
        .Static("Get", [](GameObject* go, std::int32_t index) { return L::Get(go, index); })
        .Doc("go, index", "the same, setting the index passed to onIntClick")
        .Static("Get", [](GameObject* go, const std::string& name) { return L::Get(go, name); })
        .Doc("go, name", "the same, setting the name passed to onStringClick")
        .Field("onClick", &L::onClick)
        .Doc("(gameObject)", "called with the object on an accepted click")
        .Field("onIntClick", &L::onIntClick)
        .Doc("(gameObject, index)",
             "called with the object and m_index on an accepted click when onClick is not set")
        .Field("onStringClick", &L::onStringClick)
        .Doc(
            "(gameObject, name)",
            "called with the object and m_name on an accepted click when neither other click callback is set")
        .Field("onDown", &L::onDown)
        .Doc("(gameObject)", "called with the object when a pointer goes down on it")
        .Field("onEnter", &L::onEnter)
        .Doc("(gameObject)", "called with the object when a pointer enters it")
        .Field("onExit", &L::onExit)
        .Doc("(gameObject)", "called with the object when a pointer leaves it")
        .Field("onUp", &L::onUp)
        .Doc("(gameObject)", "called with the object when a pointer goes up on it")
        .Field("onSelect", &L::onSelect)
        .Doc("(gameObject)", "called with the object when it is selected")
        .Field("onUpdateSelect", &L::onUpdateSelect)
        .Doc("(gameObject)", "called with the object every frame while it is selected")
        .Field("onEndDrag", &L::onEndDrag)
        .Doc("(gameObject)", "called with the object when a drag on it ends")
        .Field("onClickSound", &L::onClickSound)
        .Doc("returns the click sound to play, replacing clickSound, on each accepted click")
        .Field("m_index", &L::m_index)
        .Doc("the index passed to onIntClick")
        .Field("m_name", &L::m_name)
        .Doc("the name passed to onStringClick")
        .Field("m_isEnableClick", &L::m_isEnableClick)
        .Doc("when false, clicks are refused")
        .StaticField("clickSound", &L::clickSound)
        .Doc("the sound of a click, shared by every listener (\"\": silent)")
        .StaticField("soundVolume", &L::soundVolume)
        .Doc("the volume of the click sound, shared by every listener")
        .Method("OnPointerClick", [](L& l, const Ignored&) { l.Click(); })
        .Doc("eventData", "clicks as the pointer would (once a frame; the argument is not needed)")
        .Method("OnPointerDown", [](L& l, const Ignored&) { l.Notify(l.onDown); })
        .Doc("eventData", "calls onDown (the argument is not needed)")
        .Method("OnPointerUp", [](L& l, const Ignored&) { l.Notify(l.onUp); })
        .Doc("eventData", "calls onUp (the argument is not needed)")
        .Method("OnPointerEnter", [](L& l, const Ignored&) { l.Notify(l.onEnter); })
        .Doc("eventData", "calls onEnter (the argument is not needed)")
        .Method("OnPointerExit", [](L& l, const Ignored&) { l.Notify(l.onExit); })
        .Doc("eventData", "calls onExit (the argument is not needed)")
        .Method("OnSelect", [](L& l, const Ignored&) { l.Notify(l.onSelect); })
        .Doc("eventData", "calls onSelect (the argument is not needed)")
        .Method("OnUpdateSelected", [](L& l, const Ignored&) { l.Notify(l.onUpdateSelect); })
        .Doc("eventData", "calls onUpdateSelect (the argument is not needed)")
        .Method("OnEndDrag", [](L& l, const Ignored&) { l.Notify(l.onEndDrag); })
        .Doc("eventData", "calls onEndDrag (the argument is not needed)");
}

// Exposes the lookups as static functions that take the object as their first argument. The two
// classes treat a miss differently: GameObjectExt answers nil, while UIExtent raises an error when
// the path names no object, so a script chooses the class by whether the object may be absent.
void BindLookups(lua::Registry& r)
{
    using X = GameObjectExt;
    // FindComp and FindCompInChild also exist as templates, so lambdas pick the form that takes a
    // type name; the functions with a single form are bound directly. As an example, FindComp(go,
    // "a/b", "Image") takes the object b below a and then asks the registry for "Image"; had the
    // registry not known that name, it would be tried as a Lua class on the same object.
    r.Class<X>("KSV.GameObjectExt")
        .Static("FindGO", &X::FindGO)
        .Doc("go, path", "the object at the relative path (\"a/b/c\") below go, go itself for its own name "
                         "or \"\", or nil")
        .Static("FindGOInChild", &X::FindGOInChild)
        .Doc("go, name", "the first object of that name in a depth-first search below go (go itself for its "
                         "own name or \"\"), or nil")
        .Static("FindComp", [](GameObject* go, const std::string& path,
                               const std::string& type) { return X::FindComp(go, path, type); })
        .Doc("go, path, type", "the component of the class or Lua class name on the object at path, or nil")
        .Static("FindCompInChild", [](GameObject* go, const std::string& name,
                                      const std::string& type) { return X::FindCompInChild(go, name, type); })
        .Doc("go, name, type",
             "the component of the class or Lua class name on the first object of that name below go, or nil")
        .Static("DestroyAllChild", &X::DestroyAllChild)
        .Doc("parent", "detaches every child at once and destroys them at the end of the frame");

    using U = UIExtent;
    using Path = std::optional<std::string>;
    // The path is optional because nil and "" differ here: nil selects go itself, while "" goes
    // through ObjectAt. The form without an index relies on the default of -1 and so leaves
    // m_index as it is.
    r.Class<U>("KSV.UIExtent")
        .Static("GetUIComponent", [](GameObject* go, const std::string& path,
                                     const std::string& type) { return U::GetUIComponent(go, path, type); })
        .Doc("go, path, type",
             "the component of the class name on the object at path; an error when there is no such object")
        .Static("GetUIListener", [](GameObject* go, const Path& path) { return U::GetUIListener(go, path); })
        .Doc("go, path", "the listener of the object at path (nil: go itself), added when there is none")
        .Static("GetUIListener", [](GameObject* go, const Path& path,
                                    std::int32_t index) { return U::GetUIListener(go, path, index); })
        .Doc("go, path, index", "the same, setting the index passed to onIntClick (-1 leaves it)")
        .Static("GetUIListener",
                [](GameObject* go, const Path& path, const std::optional<std::string>& name) {
                    // Nil turns into the empty string, which GetUIListener takes as "keep the
                    // name". This call therefore cannot clear m_name; assigning the field, or
                    // UIEventListener.Get with "", does.
                    return U::GetUIListener(go, path, name.value_or(std::string{}));
                })
        .Doc("go, path, name", "the same, setting the name passed to onStringClick (\"\" leaves it)");
}

// The lookups as methods of the scene object too (go:FindGO(path)), as scripts call them.
void BindObjectMethods(lua::Registry& r)
{
    using X = GameObjectExt;
    using U = UIExtent;
    // The receiver arrives as a reference and its address goes to the same helpers that
    // BindLookups uses, so go:FindGO("a/b") and the static FindGO(go, "a/b") give the same result.
    // A change in a helper reaches both spellings, but a changed parameter list or default must be
    // carried over to both tables by hand.
    r.Class<GameObject>("Engine.GameObject")
        .Method("FindGO", [](GameObject& go, const std::string& path) { return X::FindGO(&go, path); })
        .Doc("path", "the object at the relative path (\"a/b/c\") below this one, this one for its own name "
                     "or \"\", or nil")
        .Method("FindGOInChild",
                [](GameObject& go, const std::string& name) { return X::FindGOInChild(&go, name); })
        .Doc("name", "the first object of that name in a depth-first search below this one, or nil")
        .Method("FindComp", [](GameObject& go, const std::string& path,
                               const std::string& type) { return X::FindComp(&go, path, type); })
        .Doc("path, type", "the component of the class or Lua class name on the object at path, or nil")
        .Method("FindCompInChild",
                [](GameObject& go, const std::string& name, const std::string& type) {
                    // The search settles on one object, the receiver itself if its own name
                    // matches, before the type is looked at. If that object lacks the component
                    // the answer is nil, and deeper objects of the same name are not tried.
                    return X::FindCompInChild(&go, name, type);
                })
        .Doc("name, type",
             "the component of the class or Lua class name on the first object of that name below, or nil")
        .Method("DestroyAllChild", [](GameObject& go) { X::DestroyAllChild(&go); })
        .Doc("detaches every child at once and destroys them at the end of the frame")
        .Method("GetUIComponent", [](GameObject& go, const std::string& path,
                                     const std::string& type) { return U::GetUIComponent(&go, path, type); })
        .Doc("path, type",
             "the component of the class name on the object at path; an error when there is no such object")
        .Method("GetUIListener",
                [](GameObject& go, const std::optional<std::string>& path) {
                    // A path that names nothing throws inside ObjectAt, before any listener is
                    // added.
                    return U::GetUIListener(&go, path);
                })
        .Doc("path", "the listener of the object at path (nil: this one), added when there is none")
        .Method("GetUIListener", [](GameObject& go, const std::optional<std::string>& path,
                                    std::int32_t index) { return U::GetUIListener(&go, path, index); })
        .Doc("path, index", "the same, setting the index passed to onIntClick (-1 leaves it)")
        .Method("GetUIListener",
                [](GameObject& go, const std::optional<std::string>& path,
                   const std::optional<std::string>& name) {
                    // The helper takes a plain string, so nil has to be replaced; like "", it
                    // leaves the stored name alone.
                    return U::GetUIListener(&go, path, name.value_or(std::string{}));
                })
        .Doc("path, name", "the same, setting the name passed to onStringClick (\"\" leaves it)");
}

// Exposes the sprite list to scripts. The sprites getter returns the vector by value, so changing
// the returned list does not alter the atlas; AddSprite and LoadSpriteSheet are the calls here
// that extend it.
void BindAtlas(lua::Registry& r)
{
    r.Class<AtlasAsset>("Components.AtlasAsset")
        .Base<engine::Behaviour>()
        .Method("GetSpriteByName", &AtlasAsset::GetSpriteByName)
        .Doc("name", "the first sprite of that exact name, or nil")
        .Method("AddSprite", &AtlasAsset::AddSprite)
        .Doc("sprite", "appends a sprite (duplicates are kept; nil is an error)")
        .Property("sprites", [](const AtlasAsset& a) { return a.sprites(); })
        .Doc("the sprites in order")
        .Method("LoadSpriteSheet",
                [](AtlasAsset& a, const std::string& name) {
                    // Scripts pass only the sheet name. The packaged resources are those
                    // InstallHost handed over with SetScriptResources, so that step has to come
                    // before a script loads a sheet.
                    return a.LoadSpriteSheet(lua::ScriptResources(), name);
                })
        .Doc("name", "appends every sprite of the sheet name (the first asset of the bundle name, else "
                     "beside the packaged image name), in the sheet's order; returns how many");
}
} // namespace

// HostBindings places this function after BindEngine, because the classes bound here use
// engine::Behaviour as a base and add methods to the scene object.
void BindUiCommon(lua::Registry& r)
{
    BindListener(r);
    BindLookups(r);
    BindObjectMethods(r);
    BindAtlas(r);
}

} // namespace tilehost::host
