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

void BindResources(lua::Registry& r)
{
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

    r.Class<ResManager>("ResManager")
        .Base<engine::Behaviour>()
        .Static("GetInstance", &ResManager::GetInstance)
        .Method("LoadLua", &ResManager::LoadLua)
        .StaticField("RemotLuaUrl", &ResManager::RemotLuaUrl)
        .StaticField("UnloadDirectly", &ResManager::UnloadDirectly)
        .Method("LoadText", &ResManager::LoadText)
        .Method("LoadTexture", &ResManager::LoadTexture)
        .Method("LoadSprite", &ResManager::LoadSprite)
        .Method("LoadFont", &ResManager::LoadFont)
        .Method("LoadUI", [](ResManager& m, const std::string& name) { return m.LoadUI(name); })
        .Method("LoadUI", &ResManager::LoadUI)
        .Method("Load", static_cast<engine::Object* (ResManager::*)(const std::string&)>(&ResManager::Load))
        .Method("Load",
                [](ResManager& m, ResType type, const std::string& name) { return m.Load(type, name); })
        .Method("LoadAB",
                static_cast<engine::AssetBundle* (ResManager::*)(const std::string&)>(&ResManager::LoadAB))
        .Method("LoadAB", static_cast<void (ResManager::*)(const Names&)>(&ResManager::LoadAB))
        .Method("UnLoadAB",
                static_cast<void (ResManager::*)(const std::string&, bool)>(&ResManager::UnLoadAB))
        .Method("UnLoadAB", static_cast<void (ResManager::*)(const Names&, bool)>(&ResManager::UnLoadAB))
        .Method("UnLoadAllAB", &ResManager::UnLoadAllAB)
        .Method("GetAllABList", &ResManager::GetAllABList)
        .Method("UnloadUnusedAssets", &ResManager::UnloadUnusedAssets);
}

} // namespace tilehost::host
