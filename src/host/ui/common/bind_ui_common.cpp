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

void BindListener(lua::Registry& r)
{
    using L = UIEventListener;
    using Ignored = lua::VarArgs<lua::ScriptValue>; // the event argument scripts may pass
    r.Class<L>("KSV.UIEventListener")
        .Base<engine::Behaviour>()
        .Static("Get", [](GameObject* go) { return L::Get(go); })
        .Static("Get", [](GameObject* go, std::int32_t index) { return L::Get(go, index); })
        .Static("Get", [](GameObject* go, const std::string& name) { return L::Get(go, name); })
        .Field("onClick", &L::onClick)
        .Field("onIntClick", &L::onIntClick)
        .Field("onStringClick", &L::onStringClick)
        .Field("onDown", &L::onDown)
        .Field("onEnter", &L::onEnter)
        .Field("onExit", &L::onExit)
        .Field("onUp", &L::onUp)
        .Field("onSelect", &L::onSelect)
        .Field("onUpdateSelect", &L::onUpdateSelect)
        .Field("onEndDrag", &L::onEndDrag)
        .Field("onClickSound", &L::onClickSound)
        .Field("m_index", &L::m_index)
        .Field("m_name", &L::m_name)
        .Field("m_isEnableClick", &L::m_isEnableClick)
        .StaticField("clickSound", &L::clickSound)
        .StaticField("soundVolume", &L::soundVolume)
        .Method("OnPointerClick", [](L& l, const Ignored&) { l.Click(); })
        .Method("OnPointerDown", [](L& l, const Ignored&) { l.Notify(l.onDown); })
        .Method("OnPointerUp", [](L& l, const Ignored&) { l.Notify(l.onUp); })
        .Method("OnPointerEnter", [](L& l, const Ignored&) { l.Notify(l.onEnter); })
        .Method("OnPointerExit", [](L& l, const Ignored&) { l.Notify(l.onExit); })
        .Method("OnSelect", [](L& l, const Ignored&) { l.Notify(l.onSelect); })
        .Method("OnUpdateSelected", [](L& l, const Ignored&) { l.Notify(l.onUpdateSelect); })
        .Method("OnEndDrag", [](L& l, const Ignored&) { l.Notify(l.onEndDrag); });
}

void BindLookups(lua::Registry& r)
{
    using X = GameObjectExt;
    r.Class<X>("KSV.GameObjectExt")
        .Static("FindGO", &X::FindGO)
        .Static("FindGOInChild", &X::FindGOInChild)
        .Static("FindComp", [](GameObject* go, const std::string& path,
                               const std::string& type) { return X::FindComp(go, path, type); })
        .Static("FindCompInChild", [](GameObject* go, const std::string& name,
                                      const std::string& type) { return X::FindCompInChild(go, name, type); })
        .Static("DestroyAllChild", &X::DestroyAllChild);

    using U = UIExtent;
    using Path = std::optional<std::string>;
    r.Class<U>("KSV.UIExtent")
        .Static("GetUIComponent", [](GameObject* go, const std::string& path,
                                     const std::string& type) { return U::GetUIComponent(go, path, type); })
        .Static("GetUIListener", [](GameObject* go, const Path& path) { return U::GetUIListener(go, path); })
        .Static("GetUIListener", [](GameObject* go, const Path& path,
                                    std::int32_t index) { return U::GetUIListener(go, path, index); })
        .Static("GetUIListener",
                [](GameObject* go, const Path& path, const std::optional<std::string>& name) {
                    return U::GetUIListener(go, path, name.value_or(std::string{}));
                });
}

// The lookups as methods of the scene object too (go:FindGO(path)), as scripts call them.
void BindObjectMethods(lua::Registry& r)
{
    using X = GameObjectExt;
    using U = UIExtent;
    r.Class<GameObject>("Engine.GameObject")
        .Method("FindGO", [](GameObject& go, const std::string& path) { return X::FindGO(&go, path); })
        .Method("FindGOInChild",
                [](GameObject& go, const std::string& name) { return X::FindGOInChild(&go, name); })
        .Method("FindComp", [](GameObject& go, const std::string& path,
                               const std::string& type) { return X::FindComp(&go, path, type); })
        .Method("FindCompInChild",
                [](GameObject& go, const std::string& name, const std::string& type) {
                    return X::FindCompInChild(&go, name, type);
                })
        .Method("DestroyAllChild", [](GameObject& go) { X::DestroyAllChild(&go); })
        .Method("GetUIComponent", [](GameObject& go, const std::string& path,
                                     const std::string& type) { return U::GetUIComponent(&go, path, type); })
        .Method("GetUIListener",
                [](GameObject& go, const std::optional<std::string>& path) {
                    return U::GetUIListener(&go, path);
                })
        .Method("GetUIListener", [](GameObject& go, const std::optional<std::string>& path,
                                    std::int32_t index) { return U::GetUIListener(&go, path, index); })
        .Method("GetUIListener", [](GameObject& go, const std::optional<std::string>& path,
                                    const std::optional<std::string>& name) {
            return U::GetUIListener(&go, path, name.value_or(std::string{}));
        });
}

void BindAtlas(lua::Registry& r)
{
    r.Class<AtlasAsset>("Components.AtlasAsset")
        .Base<engine::Behaviour>()
        .Method("GetSpriteByName", &AtlasAsset::GetSpriteByName)
        .Method("AddSprite", &AtlasAsset::AddSprite)
        .Property("sprites", [](const AtlasAsset& a) { return a.sprites(); })
        .Method("LoadSpriteSheet", [](AtlasAsset& a, const std::string& name) {
            return a.LoadSpriteSheet(lua::ScriptResources(), name);
        });
}
} // namespace

void BindUiCommon(lua::Registry& r)
{
    BindListener(r);
    BindLookups(r);
    BindObjectMethods(r);
    BindAtlas(r);
}

} // namespace tilehost::host
