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
// Borrowed: nothing here deletes it. It is null until SetScriptResources runs; ScriptResources
// turns that into a script error, while AssetBundle's Unload just skips its use.
engine::PackagedResources* g_resources = nullptr;

// Empty tag: Class needs a type to register under, and Engine.Resources has static functions but
// no instances.
struct ResourcesStatics {};

// Turns the kind name given by a script into an AssetKind. ParseAssetKind yields an empty result
// for a name it doesn't know, and that becomes an error quoting the name.
engine::AssetKind KindNamed(const std::string& name)
{
    const auto kind = engine::ParseAssetKind(name);
    if (!kind) throw Error("Resources.Load: unknown asset kind \"" + name + "\"");
    return *kind;
}

// Both script forms of Instantiate end here: the one without a parent passes nullptr, the other is
// bound to this function directly. The world is looked up at the call, so a template may be held
// while no world runs, but copying it then throws.
engine::GameObject& InstantiateTemplate(const engine::TemplateAsset& asset, engine::Transform* parent)
{
    engine::World* world = engine::World::Current();
    if (world == nullptr) throw Error("no engine world is running");
    return world->Instantiate(asset.Template(), parent);
}
} // namespace

// Stores the pointer without taking ownership, so the caller must keep the object alive until it
// sets another one. After nullptr, Resources.Load and UnloadUnusedAssets throw.
void SetScriptResources(engine::PackagedResources* resources)
{
    g_resources = resources;
}

// Gives a reference, so callers need no null check of their own: with nothing set it throws before
// they can use it.
engine::PackagedResources& ScriptResources()
{
    if (g_resources == nullptr) throw Error("no packaged resources are set");
    return *g_resources;
}

namespace detail {

// Asset and AssetBundle name Object as their base, which BindEngineScene has registered by the
// time BindEngine gets here. Within this function Asset likewise comes before the classes that
// build on it; give a new asset class the same place.
void BindEngineAssets(Registry& r)
{
    using namespace engine;
    r.Class<Vector2>("Engine.Vector2")
        .Factory([](float x, float y) {
            return Vector2{x, y};
        })
        .Doc("x, y", "a vector of the two components")
        .Field("x", &Vector2::x)
        .Doc("horizontal component")
        .Field("y", &Vector2::y)
        .Doc("vertical component");
    // The origin is the bottom-left corner, so Rect(10, 20, 30, 40) reaches from 10 to 40 across
    // and from 20 to 60 upwards.
    r.Class<Rect>("Engine.Rect")
        .Factory([](float x, float y, float w, float h) {
            return Rect{x, y, w, h};
        })
        .Doc("x, y, width, height", "a rectangle from its bottom-left corner and size")
        .Field("x", &Rect::x)
        .Doc("left edge")
        .Field("y", &Rect::y)
        .Doc("bottom edge")
        .Field("width", &Rect::width)
        .Doc("width")
        .Field("height", &Rect::height)
        .Doc("height");
    // Has no factory: a script gets its borders from Sprite.border rather than building them.
    r.Class<SpriteBorder>("Engine.SpriteBorder")
        .Field("left", &SpriteBorder::left)
        .Doc("left border width in pixels")
        .Field("bottom", &SpriteBorder::bottom)
        .Doc("bottom border height in pixels")
        .Field("right", &SpriteBorder::right)
        .Doc("right border width in pixels")
        .Field("top", &SpriteBorder::top)
        .Doc("top border height in pixels");
    // Scripts reach a mode by the string listed here, so a further FilterMode value needs its own
    // entry.
    r.Enum<FilterMode>("Engine.FilterMode",
                       {{"Point", FilterMode::Point}, {"Bilinear", FilterMode::Bilinear}});

    // Adds no members; it ties the asset classes below to Object, which gives them name and
    // GetInstanceID.
    r.Class<Asset>("Engine.Asset").Base<Object>();
    // Size and version have getters but no setters, so a script picks the size once, in the
    // factory. Of the properties, filterMode alone can be written.
    r.Class<Texture>("Engine.Texture")
        .Base<Asset>()
        .Factory([](int width, int height) { return Texture::Create("", width, height); })
        .Doc("width, height", "a new texture of that size in pixels")
        .Property("width", &Texture::Width)
        .Doc("width in pixels")
        .Property("height", &Texture::Height)
        .Doc("height in pixels")
        .Property("filterMode", &Texture::Filter, &Texture::SetFilter)
        .Doc("how the texture is sampled when scaled (Point or Bilinear)")
        .Property("version", &Texture::Version)
        .Doc("changes with every pixel write and Apply; the renderer uploads again when it differs")
        .Method("Apply", &Texture::Apply)
        .Doc("marks the pixels changed so the renderer uploads them again");
    // All properties are read-only. The texture getter unwraps the smart pointer from GetTexture,
    // so the registry receives a raw pointer that owns nothing by itself; LoadAsset and
    // Resources.Load below do the same.
    r.Class<Sprite>("Engine.Sprite")
        .Base<Asset>()
        .Property("texture", [](const Sprite& s) { return s.GetTexture().get(); })
        .Doc("the texture the sprite is cut from")
        .Property("rect", &Sprite::GetRect)
        .Doc("the sprite's area of its texture, in pixels")
        .Property("pivot", &Sprite::Pivot)
        .Doc("the pivot point, relative to the rect")
        .Property("border", &Sprite::Border)
        .Doc("the nine-slice borders in pixels")
        .Property("pixelsPerUnit", &Sprite::PixelsPerUnit)
        .Doc("texture pixels per world unit");
    // Line height depends on the size asked for, so it is a method that picks one value out of the
    // metrics for that pixel size.
    r.Class<Font>("Engine.Font")
        .Base<Asset>()
        .Property("familyName", &Font::FamilyName)
        .Doc("the font's family name")
        .Method("HasCharacter", [](const Font& f, std::uint32_t codepoint) { return f.HasGlyph(codepoint); })
        .Doc("codepoint", "true when the font has a glyph for the Unicode codepoint")
        .Method("LineHeight", [](const Font& f, int pixelSize) { return f.Metrics(pixelSize).lineHeight; })
        .Doc("pixelSize", "the distance between lines at that pixel size");
    r.Class<TextAsset>("Engine.TextAsset")
        .Base<Asset>()
        .Property("text", &TextAsset::Text)
        .Doc("the contents as text")
        .Property("bytes", &TextAsset::Bytes)
        .Doc("the contents as a byte string");
    // Scripts can change float properties, but the shader and the textures are read-only here;
    // GetTexture gives a name, not a Texture object.
    r.Class<Material>("Engine.Material")
        .Base<Asset>()
        .Property("shader", &Material::Shader)
        .Doc("the name of the material's shader")
        .Method("HasProperty", &Material::HasProperty)
        .Doc("property", "true when the material has a property of that name")
        .Method("GetFloat", &Material::GetFloat)
        .Doc("property", "the value of a float property")
        .Method("SetFloat", &Material::SetFloat)
        .Doc("property, value", "sets a float property")
        .Method("GetTexture", &Material::GetTexture)
        .Doc("property", "the texture name of a texture property, or nil");
    r.Class<AnimationClip>("Engine.AnimationClip")
        .Base<Asset>()
        .Property("length", &AnimationClip::Length)
        .Doc("the clip's length in seconds")
        .Property("frameRate", &AnimationClip::FrameRate)
        .Doc("samples per second the clip was made at");
    r.Class<AnimatorController>("Engine.AnimatorController")
        .Base<Asset>()
        .Property("defaultState", &AnimatorController::DefaultState)
        .Doc("the name of the state an animator starts in");
    // The two forms share a name and differ in their arguments. The first lambda spells out its
    // GameObject& return type because a deduced one would drop the reference.
    r.Class<TemplateAsset>("Engine.ObjectTemplate")
        .Base<Asset>()
        .Method("Instantiate",
                [](const TemplateAsset& t) -> GameObject& { return InstantiateTemplate(t, nullptr); })
        .Doc("makes a copy of the template's objects at the root of the running scene")
        .Method("Instantiate", &InstantiateTemplate)
        .Doc("parent", "makes a copy of the template's objects under the parent transform");
    // If bundle a names b and b names c, GetAllDependencies("a") lists b and c, while
    // GetDirectDependencies("a") lists b alone.
    r.Class<BundleManifest>("Engine.AssetBundleManifest")
        .Base<Asset>()
        .Method("GetAllAssetBundles", &BundleManifest::GetAllAssetBundles)
        .Doc("the names of every bundle in the manifest")
        .Method("GetAllDependencies", &BundleManifest::GetAllDependencies)
        .Doc("bundle", "every bundle the bundle needs, directly or through others")
        .Method("GetDirectDependencies", &BundleManifest::GetDirectDependencies)
        .Doc("bundle", "the bundles the bundle names as its own dependencies");
    // Derives from Object directly, so a bundle is not an Engine.Asset itself, though its contents
    // are.
    r.Class<AssetBundle>("Engine.AssetBundle")
        .Base<Object>()
        .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
        .Doc("the names of every asset in the bundle")
        .Method("Contains", &AssetBundle::Contains)
        .Doc("name", "true when the bundle has an asset of that name")
        .Method("LoadAsset", [](AssetBundle& b, std::string_view name) { return b.LoadAsset(name).get(); })
        .Doc("name",
             "the asset of that name, or nil; \"<sprite>/<name>\" is a sprite of the sheet of a sprite asset")
        .Method("Unload",
                [](AssetBundle& b, bool unloadAllLoadedObjects) {
                    // Unload returns what has to outlive the bundle. The result must be passed on,
                    // since anything it alone owns would be destroyed when this lambda returns.
                    auto kept = b.Unload(unloadAllLoadedObjects);
                    // Tests the pointer instead of calling ScriptResources, so that a bundle can
                    // be closed without an error when no resources are set; the kept result is
                    // then dropped.
                    if (g_resources) g_resources->Keep(std::move(kept));
                })
        .Doc("unloadAllLoadedObjects", "closes the bundle; true also destroys the assets loaded from it");

    // Load with a path alone asks for the Text kind, so any other asset needs the second argument.
    // Each function goes through ScriptResources and throws when no resources are set.
    r.Class<ResourcesStatics>("Engine.Resources")
        .Static("Load",
                [](const std::string& path) { return ScriptResources().Load(path, AssetKind::Text).get(); })
        .Doc("path", "the text asset at the resource path, or nil")
        .Static("Load",
                [](const std::string& path, const std::string& kind) {
                    // An unknown kind throws before Load is entered, so a nil result means that
                    // the loader came back with nothing, not that the kind was misspelt.
                    return ScriptResources().Load(path, KindNamed(kind)).get();
                })
        .Doc("path, kind",
             "the asset of the named kind at the resource path, or nil; an error for an unknown kind")
        .Static("UnloadUnusedAssets", [] { return ScriptResources().UnloadUnusedAssets(); })
        .Doc("drops every cached asset nothing else holds; returns how many");
}

} // namespace detail
} // namespace tilehost::lua
