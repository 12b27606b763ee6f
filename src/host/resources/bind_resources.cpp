/*
 * Makes the resource manager and its resource kinds usable from Lua. One call fills the registry
 * it is given: first the names of the kinds, then the class with its methods, static fields and
 * help texts. Scripts obtain the instance through GetInstance and call the rest on it, so the
 * bound functions run the same code as calls from C++.
 */
#include "host/resources/bind_resources.h"

#include "engine/assets/Font.h"
#include "engine/assets/Sprite.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/scene/GameObject.h"
#include "host/resources/ResManager.h"
#include "lua/Registry.h"

namespace tilehost::host {

namespace {
using Names = std::vector<std::string>;
}

// Only registers; no manager is created here, that waits until GetInstance is called.
void BindResources(lua::Registry& r)
{
    // The strings are what scripts write, so renaming one breaks scripts although the C++ still
    // builds. A kind added to ResType has to be added here as well to be reachable by name. MaxNum
    // is listed too, though loading it from the packaged resources throws.
    r.Enum<ResType>("ResType", {{"Lua", ResType::Lua},
                                {"Text", ResType::Text},
                                {"GameObject", ResType::GameObject},
                                {"Prefab", ResType::Prefab},
                                {"Texture", ResType::Texture},
                                {"Sprite", ResType::Sprite},
                                {"Atlas", ResType::Atlas},
                                {"Material", ResType::Material},
                                {"Animation", ResType::Animation},
                                {"Controller", ResType::Controller},
                                {"Audio", ResType::Audio},
                                {"Font", ResType::Font},
                                {"TextAsset", ResType::TextAsset},
                                {"MaxNum", ResType::MaxNum}});

    // Each Doc describes the entry just before it, so the two must be moved together. LoadUI,
    // Load, LoadAB and UnLoadAB are registered twice under one name, once per argument list: the
    // casts pick one C++ overload, and the lambdas supply the shorter calls, because a member
    // pointer does not carry default arguments. Load is bound without its parent argument; a
    // script that wants a parent uses LoadUI. The two static fields are bound by address, so they
    // stand for the C++ variables themselves.
    r.Class<ResManager>("ResManager")
        .Base<engine::Behaviour>()
        .Static("GetInstance", &ResManager::GetInstance)
        .Doc("the resource manager, created under \"DOV\" on first use")
        .Method("LoadLua", &ResManager::LoadLua)
        .Doc("resName", "the runnable text of script module resName (update folder, packaged, remote)")
        .StaticField("RemotLuaUrl", &ResManager::RemotLuaUrl)
        .Doc("when set, the address every script module is fetched from (https, or http on loopback)")
        .StaticField("UnloadDirectly", &ResManager::UnloadDirectly)
        .Doc("whether UnloadUnusedAssets releases at once (true) or over two frames")
        .Method("LoadText", &ResManager::LoadText)
        .Doc("resName", "the text of the text asset resName; an error when there is none")
        .Method("LoadTexture", &ResManager::LoadTexture)
        .Doc("resName", "the texture resName, nil when there is none")
        .Method("LoadSprite", &ResManager::LoadSprite)
        .Doc("resName", "the sprite resName, nil when there is none")
        .Method("LoadFont", &ResManager::LoadFont)
        .Doc("resName", "the font resName, nil when there is none")
        .Method("LoadUI", [](ResManager& m, const std::string& name) { return m.LoadUI(name); })
        .Doc("name", "a clone of the template name as a root object, nil when there is none")
        .Method("LoadUI", &ResManager::LoadUI)
        .Doc("name, parent", "a clone of the template name under parent")
        .Method("Load", static_cast<engine::Object* (ResManager::*)(const std::string&)>(&ResManager::Load))
        .Doc("name", "a clone of the template name (bundle first, then packaged), nil when there is none")
        .Method("Load",
                [](ResManager& m, ResType type, const std::string& name) { return m.Load(type, name); })
        .Doc("type, name", "the resource name of kind type (a clone for templates), nil when there is none")
        .Method("LoadAB",
                static_cast<engine::AssetBundle* (ResManager::*)(const std::string&)>(&ResManager::LoadAB))
        .Doc("bundleName", "opens the bundle with its dependencies (cached), nil when it does not open")
        .Method("LoadAB", static_cast<void (ResManager::*)(const Names&)>(&ResManager::LoadAB))
        .Doc("abList", "opens each bundle of the list")
        .Method("UnLoadAB",
                static_cast<void (ResManager::*)(const std::string&, bool)>(&ResManager::UnLoadAB))
        .Doc("bundleName, unloadAllLoadedObjects",
             "closes the bundle (and, when asked, what was loaded from it)")
        .Method("UnLoadAB", static_cast<void (ResManager::*)(const Names&, bool)>(&ResManager::UnLoadAB))
        .Doc("abList, unloadAllLoadedObjects", "closes each bundle of the list")
        .Method("UnLoadAllAB", &ResManager::UnLoadAllAB)
        .Doc("unloadAllLoadedObjects", "closes every open bundle")
        .Method("GetAllABList", &ResManager::GetAllABList)
        .Doc("the names of the open bundles")
        .Method("UnloadUnusedAssets", &ResManager::UnloadUnusedAssets)
        .Doc("releases the assets nothing uses any more");
}

} // namespace tilehost::host
