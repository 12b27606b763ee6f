// The asset side of ResManager: typed loads, the bundle cache, and releasing unused assets.
#include "engine/assets/BundleManifest.h"
#include "engine/assets/Font.h"
#include "engine/assets/PackagedResources.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Storage.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Ascii.h"
#include "engine/core/Error.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/frame/Engine.h"
#include "host/resources/ResManager.h"

#include <filesystem>

namespace tilehost::host {

bool ResManager::UnloadDirectly = true;
std::uint64_t ResManager::s_garbageCollections = 0;
std::function<void()> ResManager::s_garbageCollector;

namespace {

constexpr const char* kManifestBundle = "res";

// Looked up afresh on each call, never stored: the result is null while no engine is current, and
// each caller tests for that.
engine::PackagedResources* Resources()
{
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->GetResources() : nullptr;
}

template <class T> T* As(engine::Object* object)
{
    return dynamic_cast<T*>(object);
}

} // namespace

// --- creation and destruction ---

void ResManager::Awake()
{
    m_ABCntr.clear();
    // A manifest that is already loaded is kept, so a second run only empties the bundle cache.
    if (m_manifest) return;
    // When the bundle does not open, or its first asset is no manifest, m_manifest stays null.
    // BundleListing then lists nothing and each load goes on to the packaged resources.
    if (engine::AssetBundle* res = LoadAB(kManifestBundle)) {
        try {
            m_manifest = std::dynamic_pointer_cast<engine::BundleManifest>(res->LoadFirstAsset());
        } catch (const Error& error) {
            engine::LogError(std::string("[ResManager.Awake]: ") + error.what());
        }
        // Closed keeping what was loaded from it: the manifest stays usable.
        CloseBundle(kManifestBundle, false);
    }
}

void ResManager::OnDestroy()
{
    // The order matters: closing the bundles hands what they leave over to the packaged resources,
    // which then release what is unused, and the garbage collection comes last.
    UnLoadAllAB(false);
    if (engine::PackagedResources* resources = Resources()) resources->UnloadUnusedAssets();
    CollectGarbage();
}

void ResManager::CollectGarbage()
{
    // Counted even when no collector has been set, so the count tells of requests, not of work
    // done.
    ++s_garbageCollections;
    if (s_garbageCollector) s_garbageCollector();
}

// --- loads ---

engine::AssetKind ResManager::GetType(ResType type)
{
    const auto kind = AssetKindOf(type);
    if (!kind)
        throw Error("ResManager: resource type " + std::to_string(static_cast<int>(type)) +
                    " has no asset kind");
    return *kind;
}

engine::Asset* ResManager::LoadAsset(ResType type, const std::string& name)
{
    // Asking the remembered hits first cannot hide a bundle's asset, since PackagedAsset remembers
    // only names that BundleListing does not find. A listed bundle that fails to open gives null
    // in the second step, and the packaged resources are asked after all.
    if (engine::Asset* hit = PackagedHit(type, name)) return hit;
    if (engine::Asset* asset = BundleAsset(name)) return asset;
    return PackagedAsset(type, name);
}

engine::Asset* ResManager::PackagedHit(ResType type, const std::string& name) const
{
    // A negative type becomes a huge unsigned value here, so the one comparison below turns away
    // both -1 and 13 before the array is indexed.
    const auto slot = static_cast<std::size_t>(type);
    if (slot >= kResTypeCount) return nullptr;
    auto it = m_packagedHits.find(name);
    return it == m_packagedHits.end() ? nullptr : it->second[slot].Get();
}

engine::Asset* ResManager::PackagedAsset(ResType type, const std::string& name)
{
    // Asked first because it throws for a type outside 0 to 12: past this line the type is a valid
    // index into the slots of m_packagedHits.
    const engine::AssetKind kind = GetType(type);
    engine::PackagedResources* resources = Resources();
    if (resources == nullptr) return nullptr;
    engine::Asset* asset = resources->Cached(name, kind);
    // The shared pointer is dropped at once; callers get a plain pointer that owns nothing.
    if (asset == nullptr) asset = resources->Load(name, kind).get();
    // Names no bundle of the manifest holds never come from a bundle: remembered, the next load
    // of the same name and type skips the manifest and the kind's cache.
    if (asset && !BundleListing(name))
        m_packagedHits[name][static_cast<std::size_t>(type)] = engine::Handle<engine::Asset>(asset);
    return asset;
}

// A bundle's first asset may be of any kind; a packaged asset is of the kind asked for, which
// saves the type test on the path every cached load takes.
template <class T> T* ResManager::TypedLoad(ResType type, const std::string& name)
{
    // T must be the class that belongs to the asset kind of `type`, as in the calls from
    // LoadTexture, LoadSprite and LoadFont: the static casts here and in the last line do not
    // check it.
    if (engine::Asset* hit = PackagedHit(type, name)) return static_cast<T*>(hit);
    // A bundle asset of another kind ends the search with null; a packaged asset of the same name
    // is not tried.
    if (engine::Asset* asset = BundleAsset(name)) return dynamic_cast<T*>(asset);
    return static_cast<T*>(PackagedAsset(type, name));
}

engine::Object* ResManager::Load(ResType type, const std::string& name, engine::Transform* parent)
{
    return DoInstantiate(type, LoadAsset(type, name), parent);
}

engine::Object* ResManager::Load(const std::string& name)
{
    return Load(ResType::GameObject, name);
}

engine::Object* ResManager::DoInstantiate(ResType type, engine::Object* obj, engine::Transform* parent)
{
    // Only GameObject is cloned. Prefab and Atlas load a template too but return the shared
    // original, and for them `parent` has no effect.
    if (obj == nullptr || type != ResType::GameObject) return obj;
    auto* original = As<engine::TemplateAsset>(obj);
    engine::Engine* engine = engine::Engine::Current();
    // A bundle's first asset can be something other than a template, which gives null here as a
    // missing engine does.
    if (original == nullptr || engine == nullptr) return nullptr;
    return &engine->GetWorld().Instantiate(original->Template(), parent);
}

std::string ResManager::LoadText(const std::string& resName)
{
    auto* asset = As<engine::TextAsset>(Load(ResType::TextAsset, resName));
    // Reached both when nothing was found and when a bundle of that name holds another kind of
    // asset.
    if (asset == nullptr) throw Error("ResManager.LoadText: no text asset \"" + resName + "\"");
    return asset->Text();
}

engine::Texture* ResManager::LoadTexture(const std::string& resName)
{
    return TypedLoad<engine::Texture>(ResType::Texture, resName);
}

engine::Sprite* ResManager::LoadSprite(const std::string& resName)
{
    return TypedLoad<engine::Sprite>(ResType::Sprite, resName);
}

engine::Font* ResManager::LoadFont(const std::string& resName)
{
    return TypedLoad<engine::Font>(ResType::Font, resName);
}

engine::GameObject* ResManager::LoadUI(const std::string& name, engine::Transform* parent)
{
    return As<engine::GameObject>(Load(ResType::GameObject, name, parent));
}

// --- bundles ---

std::shared_ptr<engine::AssetBundle> ResManager::LoadAssetBundle(const std::string& name) const
{
    const std::string lower = engine::ToLowerAscii(name);
    engine::Engine* engine = engine::Engine::Current();
    const engine::Storage* storage = engine ? engine->GetStorage() : nullptr;
    if (storage == nullptr) return nullptr;
    // Names reach file paths: only plain relative ones.
    if (!engine::IsPlainEntryName(lower)) {
        engine::LogError("[ResManager.LoadAssetBundle]: bundle name \"" + name +
                         "\" is not a plain relative name");
        return nullptr;
    }
    const std::filesystem::path update = storage->PersistentDataPath() + "/upd/res/" + lower;
    const std::filesystem::path packaged = storage->PackagedAssetsPath() + "/res/" + lower;
    // The overloads taking an error code report a missing or unreadable path as false instead of
    // throwing a filesystem exception, which the handler for Error below is not written for.
    std::error_code missing;
    try {
        // The update copy is read whole into memory, while the packaged one is opened as a file.
        // Once an update copy exists the choice is made: if opening it throws, the error is logged
        // and null returned without trying the packaged copy.
        if (std::filesystem::is_regular_file(update, missing))
            return engine::AssetBundle::OpenBytes(engine::ReadFileBytes(update), update.string());
        if (std::filesystem::is_regular_file(packaged, missing))
            return engine::AssetBundle::OpenFile(packaged);
    } catch (const Error& error) {
        engine::LogError(std::string("[ResManager.LoadAssetBundle]: ") + error.what());
    }
    return nullptr;
}

engine::AssetBundle* ResManager::LoadAB(const std::string& bundleName)
{
    std::string lower = engine::ToLowerAscii(bundleName);
    // The cache entry owns the bundle, so the plain pointer is good only until the bundle is
    // closed. A failed open is not remembered: the next call looks at the files again.
    if (auto it = m_ABCntr.find(lower); it != m_ABCntr.end()) return it->second.get();
    auto bundle = LoadAssetBundle(lower);
    if (!bundle) return nullptr;
    return m_ABCntr.emplace(std::move(lower), std::move(bundle)).first->second.get();
}

void ResManager::LoadAB(const std::vector<std::string>& abList)
{
    for (const auto& name : abList)
        LoadAB(name);
}

std::optional<std::string> ResManager::BundleListing(const std::string& name) const
{
    if (!m_manifest) return std::nullopt;
    // The manifest's names are lower-case: asked as given, "UI/Login" would open without its
    // dependencies.
    std::string lower = engine::ToLowerAscii(name);
    // The whole name is tried before its last part is cut off. "UI/Tiles/11" becomes
    // "ui/tiles/11"; if that is not listed, the slash at index 8 cuts it to "ui/tiles", which is
    // asked next.
    if (m_manifest->ContainsLower(lower)) return lower;
    const std::size_t slash = lower.rfind('/');
    // Both sides of the slash must hold something: "tiles", "/11" and "tiles/" name no sprite of a
    // sheet.
    if (slash == std::string::npos || slash == 0 || slash + 1 == lower.size()) return std::nullopt;
    lower.resize(slash);
    if (m_manifest->ContainsLower(lower)) return lower;
    return std::nullopt;
}

engine::Asset* ResManager::BundleAsset(const std::string& name)
{
    const auto bundleName = BundleListing(name);
    if (!bundleName) return nullptr;
    engine::AssetBundle* bundle = OpenListed(*bundleName);
    if (bundle == nullptr) return nullptr;
    // Lower-casing ASCII keeps the length, so equal sizes mean the whole name is the bundle, and a
    // shorter bundle name means a sprite part was cut off.
    if (bundleName->size() == name.size()) return bundle->LoadFirstAsset().get();
    // "UI/tiles/11": the sprite "11" of the sheet that is the first asset of the bundle "ui/tiles".
    const auto first = bundle->FirstAssetName();
    // The rest is cut from the name as given, keeping its slash and its letter case: with the 8
    // characters of "ui/tiles" gone, "/11" is appended to the first asset's name.
    return first ? bundle->LoadAsset(*first + name.substr(bundleName->size())).get() : nullptr;
}

engine::AssetBundle* ResManager::OpenListed(const std::string& lower)
{
    // Needs a manifest, which both callers have made sure of. A dependency that does not open is
    // passed over, and the bundle itself is still tried.
    for (const auto& dependency : m_manifest->GetAllDependencies(lower))
        LoadAB(dependency);
    return LoadAB(lower);
}

std::vector<std::shared_ptr<engine::Sprite>> ResManager::LoadBundledSpriteSheet(const std::string& name)
{
    const std::string lower = engine::ToLowerAscii(name);
    // Here the name must be the listed bundle itself; unlike in BundleAsset, no last part is split
    // off.
    if (!m_manifest || !m_manifest->ContainsLower(lower)) return {};
    engine::AssetBundle* bundle = OpenListed(lower);
    const auto first = bundle ? bundle->FirstAssetName() : std::nullopt;
    return first ? bundle->LoadSheetSprites(*first) : std::vector<std::shared_ptr<engine::Sprite>>{};
}

std::shared_ptr<engine::Asset> ResManager::LoadFromBundleImmediate(const std::string& name)
{
    engine::Asset* asset = BundleAsset(name);
    // Takes a share in the ownership, so the caller's asset stays alive even after its bundle is
    // closed.
    return asset ? asset->shared_from_this() : nullptr;
}

void ResManager::CloseBundle(const std::string& bundleName, bool unloadAllLoadedObjects)
{
    auto it = m_ABCntr.find(engine::ToLowerAscii(bundleName));
    if (it == m_ABCntr.end()) return;
    // What Unload hands back goes to the packaged resources before the entry is erased; without
    // them it is dropped here. A name that is not open has already returned above.
    auto kept = it->second->Unload(unloadAllLoadedObjects);
    if (engine::PackagedResources* resources = Resources()) resources->Keep(std::move(kept));
    m_ABCntr.erase(it);
}

void ResManager::UnLoadAB(const std::string& bundleName, bool /*unloadAllLoadedObjects*/)
{
    // Both steps keep what was loaded, whatever the caller asked.
    if (m_manifest)
        for (const auto& dependency : m_manifest->GetAllDependencies(engine::ToLowerAscii(bundleName)))
            CloseBundle(dependency, false);
    CloseBundle(bundleName, false);
}

void ResManager::UnLoadAB(const std::vector<std::string>& abList, bool unloadAllLoadedObjects)
{
    for (const auto& name : abList)
        UnLoadAB(name, unloadAllLoadedObjects);
}

void ResManager::UnLoadAllAB(bool unloadAllLoadedObjects)
{
    engine::PackagedResources* resources = Resources();
    for (auto& [name, bundle] : m_ABCntr) {
        auto kept = bundle->Unload(unloadAllLoadedObjects);
        if (resources) resources->Keep(std::move(kept));
    }
    m_ABCntr.clear();
}

std::vector<std::string> ResManager::GetAllABList() const
{
    // The map is ordered by key, so the names come out sorted and in lower case.
    std::vector<std::string> names;
    names.reserve(m_ABCntr.size());
    for (const auto& [name, bundle] : m_ABCntr)
        names.push_back(name);
    return names;
}

void ResManager::UnloadUnusedAssets()
{
    UnLoadAllAB(false);
    // The remembered hits point at assets that may be released below; the next load of each name
    // asks the packaged resources again.
    m_packagedHits.clear();
    engine::PackagedResources* resources = Resources();
    engine::Engine* engine = engine::Engine::Current();
    // The release over several frames needs an engine, packaged resources and an active object;
    // lacking one of them, everything is done at once even when UnloadDirectly is false.
    if (UnloadDirectly || resources == nullptr || engine == nullptr || !GetGameObject().ActiveInHierarchy()) {
        if (resources) resources->UnloadUnusedAssets();
        CollectGarbage();
        return;
    }
    // Release, wait until it finished, one more frame, then collect.
    const engine::TaskHandle release = resources->UnloadUnusedAssetsAsync(engine->GetWorld().Tasks());
    // The counter lives behind a shared pointer so that copies of the task's function advance the
    // same count. Its first call waits for the release, the second for the next frame, and the
    // third collects and finishes.
    auto step = std::make_shared<int>(0);
    StartTask(
        [release, step]() -> engine::Wait {
            switch ((*step)++) {
            case 0:
                return engine::Wait::ForTask(release);
            case 1:
                return engine::Wait::ForNextFrame();
            default:
                CollectGarbage();
                return engine::Wait::Finished();
            }
        },
        "UnloadUnusedAssets");
}

std::any ResolveSceneAsset(const std::string& path, const std::string& kind)
{
    // A field without a kind is read as text.
    const auto parsed = engine::ParseAssetKind(kind.empty() ? "Text" : kind);
    if (!parsed) throw Error("asset \"" + path + "\": unknown kind \"" + kind + "\"");
    std::shared_ptr<engine::Asset> asset;
    // Existing, not GetInstance: resolving a scene's fields must not create the manager as a side
    // effect.
    if (ResManager* manager = ResManager::Existing()) {
        // A bundle asset of the wrong kind is set aside and the packaged resources are asked for
        // the right one, where TypedLoad would give up.
        if (auto found = manager->LoadFromBundleImmediate(path); found && engine::IsKind(*found, *parsed))
            asset = std::move(found);
    }
    if (!asset)
        if (engine::PackagedResources* resources = Resources()) asset = resources->Load(path, *parsed);
    // An asset found nowhere is no error here: the pointer is passed on empty.
    return engine::AssetAsAny(asset);
}

} // namespace tilehost::host
