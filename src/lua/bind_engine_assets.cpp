// The engine's asset kinds, asset bundles and the packaged resources' loader under Host.Engine.
#include "lua/BindEngine.h"

#include "engine/assets/AnimationClip.h"
#include "engine/assets/AnimatorController.h"
#include "engine/assets/BundleManifest.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/PackagedResources.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/scene/World.h"

namespace tilehost::lua {

namespace {
engine::PackagedResources* g_resources = nullptr;

struct ResourcesStatics {};

engine::AssetKind KindNamed(const std::string& name)
{
    const auto kind = engine::ParseAssetKind(name);
    if (!kind) throw Error("Resources.Load: unknown asset kind \"" + name + "\"");
    return *kind;
}

engine::GameObject& InstantiateTemplate(const engine::TemplateAsset& asset, engine::Transform* parent)
{
    engine::World* world = engine::World::Current();
    if (world == nullptr) throw Error("no engine world is running");
    return world->Instantiate(asset.Template(), parent);
}
} // namespace

void SetScriptResources(engine::PackagedResources* resources)
{
    g_resources = resources;
}

engine::PackagedResources& ScriptResources()
{
    if (g_resources == nullptr) throw Error("no packaged resources are set");
    return *g_resources;
}

namespace detail {

void BindEngineAssets(Registry& r)
{
    using namespace engine;
    r.Class<Vector2>("Engine.Vector2")
        .Factory([](float x, float y) {
            return Vector2{x, y};
        })
        .Field("x", &Vector2::x)
        .Field("y", &Vector2::y);
    r.Class<Rect>("Engine.Rect")
        .Factory([](float x, float y, float w, float h) {
            return Rect{x, y, w, h};
        })
        .Field("x", &Rect::x)
        .Field("y", &Rect::y)
        .Field("width", &Rect::width)
        .Field("height", &Rect::height);
    r.Class<SpriteBorder>("Engine.SpriteBorder")
        .Field("left", &SpriteBorder::left)
        .Field("bottom", &SpriteBorder::bottom)
        .Field("right", &SpriteBorder::right)
        .Field("top", &SpriteBorder::top);
    r.Enum<FilterMode>("Engine.FilterMode",
                       {{"Point", FilterMode::Point}, {"Bilinear", FilterMode::Bilinear}});

    r.Class<Asset>("Engine.Asset").Base<Object>();
    r.Class<Texture>("Engine.Texture")
        .Base<Asset>()
        .Factory([](int width, int height) { return Texture::Create("", width, height); })
        .Property("width", &Texture::Width)
        .Property("height", &Texture::Height)
        .Property("filterMode", &Texture::Filter, &Texture::SetFilter)
        .Property("version", &Texture::Version)
        .Method("Apply", &Texture::Apply);
    r.Class<Sprite>("Engine.Sprite")
        .Base<Asset>()
        .Property("texture", [](const Sprite& s) { return s.GetTexture().get(); })
        .Property("rect", &Sprite::GetRect)
        .Property("pivot", &Sprite::Pivot)
        .Property("border", &Sprite::Border)
        .Property("pixelsPerUnit", &Sprite::PixelsPerUnit);
    r.Class<Font>("Engine.Font")
        .Base<Asset>()
        .Property("familyName", &Font::FamilyName)
        .Method("HasCharacter", [](const Font& f, std::uint32_t codepoint) { return f.HasGlyph(codepoint); })
        .Method("LineHeight", [](const Font& f, int pixelSize) { return f.Metrics(pixelSize).lineHeight; });
    r.Class<TextAsset>("Engine.TextAsset")
        .Base<Asset>()
        .Property("text", &TextAsset::Text)
        .Property("bytes", &TextAsset::Bytes);
    r.Class<Material>("Engine.Material")
        .Base<Asset>()
        .Property("shader", &Material::Shader)
        .Method("HasProperty", &Material::HasProperty)
        .Method("GetFloat", &Material::GetFloat)
        .Method("SetFloat", &Material::SetFloat)
        .Method("GetTexture", &Material::GetTexture);
    r.Class<AnimationClip>("Engine.AnimationClip")
        .Base<Asset>()
        .Property("length", &AnimationClip::Length)
        .Property("frameRate", &AnimationClip::FrameRate);
    r.Class<AnimatorController>("Engine.AnimatorController")
        .Base<Asset>()
        .Property("defaultState", &AnimatorController::DefaultState);
    r.Class<TemplateAsset>("Engine.ObjectTemplate")
        .Base<Asset>()
        .Method("Instantiate",
                [](const TemplateAsset& t) -> GameObject& { return InstantiateTemplate(t, nullptr); })
        .Method("Instantiate", &InstantiateTemplate);
    r.Class<BundleManifest>("Engine.AssetBundleManifest")
        .Base<Asset>()
        .Method("GetAllAssetBundles", &BundleManifest::GetAllAssetBundles)
        .Method("GetAllDependencies", &BundleManifest::GetAllDependencies)
        .Method("GetDirectDependencies", &BundleManifest::GetDirectDependencies);
    r.Class<AssetBundle>("Engine.AssetBundle")
        .Base<Object>()
        .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
        .Method("Contains", &AssetBundle::Contains)
        .Method("LoadAsset", [](AssetBundle& b, std::string_view name) { return b.LoadAsset(name).get(); })
        .Method("Unload", [](AssetBundle& b, bool unloadAllLoadedObjects) {
            auto kept = b.Unload(unloadAllLoadedObjects);
            if (g_resources) g_resources->Keep(std::move(kept));
        });

    r.Class<ResourcesStatics>("Engine.Resources")
        .Static("Load",
                [](const std::string& path) { return ScriptResources().Load(path, AssetKind::Text).get(); })
        .Static("Load",
                [](const std::string& path, const std::string& kind) {
                    return ScriptResources().Load(path, KindNamed(kind)).get();
                })
        .Static("UnloadUnusedAssets", [] { return ScriptResources().UnloadUnusedAssets(); });
}

} // namespace detail
} // namespace tilehost::lua
