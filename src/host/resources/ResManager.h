#pragma once
// The resource manager: the one component (on "DOV/ResManager") through which script modules
// and assets are found. A module comes from the update folder in the persistent data folder,
// else from the packaged resources, deciphered with the script key; while a remote address is
// set, from that address instead.
//
// An asset comes from the asset bundle of the same name when the bundle manifest (the first
// asset of the bundle "res") lists one (its first asset), else from the packaged resources. A
// name "<bundle>/<sprite>" whose bundle is listed is a sprite of the sheet that is the bundle's
// first asset ("UI/tiles/11": sprite "11" of the bundle "ui/tiles"). Bundles are opened
// with their dependencies and cached by lower-cased name until unloaded; the update copy
// ("<persistent>/upd/res/<name>") wins over the packaged one ("<data>!assets/res/<name>").
//
// During development a game's plain source folder (Scripts/) serves the script modules found
// in neither the update folder nor the packaged resources.
#include "engine/core/NameHash.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "host/resources/Encrypt.h"
#include "host/resources/ResType.h"

#include <any>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tilehost::engine {
class Asset;
class AssetBundle;
class BundleManifest;
class ComponentRegistry;
class Font;
class GameObject;
class Object;
class Sprite;
class Texture;
class Transform;
} // namespace tilehost::engine

namespace tilehost::host {

class ResManager : public engine::Behaviour {
  public:
    // When not empty, the address prefix from which every script module is fetched.
    static std::string RemotLuaUrl;

    // The instance, created under "DOV" on first use (and again if it was destroyed).
    static ResManager* GetInstance();
    // The instance if there is one; never creates it.
    static ResManager* Existing() { return m_instance.Get(); }

    // When not empty, the folder of plain script sources (a game's Scripts/, module "game.Lobby"
    // is game/Lobby.lua) read, not deciphered, for modules that are neither in the update folder
    // nor packaged. A development setting of the runner; shipped games leave it empty.
    static std::filesystem::path s_sourceFolder;

    // A module's runnable bytes and where they came from, as a file path the author knows
    // ("Scripts/game/Lobby.lua", the packaged or update file) or the remote address.
    struct ScriptSource {
        Bytes bytes;
        std::string origin;
    };

    // The module's runnable bytes. Throws tilehost::Error when the module is found nowhere.
    Bytes LoadLua(const std::string& resName);
    ScriptSource LoadLuaSource(const std::string& resName);

    // "LuaScripts/" + the module name with "." as "/" + ".lua".
    static std::string ScriptPath(const std::string& resName);

    // --- assets (ResManagerAssets.cpp) ---

    // Whether UnloadUnusedAssets releases at once (true) or over two frames (false).
    static bool UnloadDirectly;

    // The text of the text asset `resName`; throws tilehost::Error when there is none.
    std::string LoadText(const std::string& resName);
    // None when nothing of that name is found or what is found is of another kind.
    engine::Texture* LoadTexture(const std::string& resName);
    engine::Sprite* LoadSprite(const std::string& resName);
    engine::Font* LoadFont(const std::string& resName);
    // A clone of the template `name`, a child of `parent` when given; none when there is none.
    engine::GameObject* LoadUI(const std::string& name, engine::Transform* parent = nullptr);
    // Load(GameObject, name).
    engine::Object* Load(const std::string& name);
    // The resource of kind `type` (a clone for GameObject), none when not found. Throws
    // tilehost::Error for a type outside 0 to 12 when the packaged resources are asked.
    engine::Object* Load(ResType type, const std::string& name, engine::Transform* parent = nullptr);
    static engine::AssetKind GetType(ResType type);
    engine::Object* DoInstantiate(ResType type, engine::Object* obj, engine::Transform* parent);

    // Bundles. Names are lower-cased; a name that is not a plain relative path opens nothing.
    engine::AssetBundle* LoadAB(const std::string& bundleName);
    void LoadAB(const std::vector<std::string>& abList);
    void UnLoadAB(const std::string& bundleName, bool unloadAllLoadedObjects);
    void UnLoadAB(const std::vector<std::string>& abList, bool unloadAllLoadedObjects);
    void UnLoadAllAB(bool unloadAllLoadedObjects);
    std::vector<std::string> GetAllABList() const;
    void UnloadUnusedAssets();
    // The first asset of the bundle `name` (or the sheet's sprite "<bundle>/<sprite>"), with its
    // dependencies opened; none when the manifest lists no such bundle or it does not open.
    std::shared_ptr<engine::Asset> LoadFromBundleImmediate(const std::string& name);
    // Every sprite of the sheet that is the first asset of the listed bundle `name`, in the
    // sheet's order, with the bundle's dependencies opened; empty when the manifest lists no such
    // bundle, it does not open or its first asset is no sprite.
    std::vector<std::shared_ptr<engine::Sprite>> LoadBundledSpriteSheet(const std::string& name);
    // Opens the bundle file (update copy first); none when there is none or it does not open
    // (logged with the reason).
    std::shared_ptr<engine::AssetBundle> LoadAssetBundle(const std::string& name) const;

    const std::shared_ptr<engine::BundleManifest>& Manifest() const { return m_manifest; }
    // How many times the garbage collection of UnloadUnusedAssets has run, for the curious.
    static std::uint64_t GarbageCollections() { return s_garbageCollections; }
    // What "run the garbage collection" does: the host set-up makes it the script
    // environment's housekeeping.
    static void SetGarbageCollector(std::function<void()> collect)
    {
        s_garbageCollector = std::move(collect);
    }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    // Load without the clone: the bundle's asset, else the packaged one (cache first).
    engine::Asset* LoadAsset(ResType type, const std::string& name);
    engine::Asset* PackagedAsset(ResType type, const std::string& name);
    engine::Asset* PackagedHit(ResType type, const std::string& name) const;
    template <class T> T* TypedLoad(ResType type, const std::string& name);
    // The bundle's first asset, or a sprite of its sheet ("<bundle>/<sprite>").
    engine::Asset* BundleAsset(const std::string& name);
    // The listed bundle `lower` opened after its dependencies; null when it does not open.
    engine::AssetBundle* OpenListed(const std::string& lower);
    // The lower-case name of the listed bundle that holds `name`: the bundle of that name, else
    // the bundle named by all but the last part. None when the manifest lists neither.
    std::optional<std::string> BundleListing(const std::string& name) const;
    void CloseBundle(const std::string& bundleName, bool unloadAllLoadedObjects);
    static void CollectGarbage();

    static engine::Handle<ResManager> m_instance;
    static std::uint64_t s_garbageCollections;
    static std::function<void()> s_garbageCollector;
    std::shared_ptr<engine::BundleManifest> m_manifest;
    std::map<std::string, std::shared_ptr<engine::AssetBundle>> m_ABCntr;
    static bool s_toldSourceFolder;
    static constexpr std::size_t kResTypeCount = static_cast<std::size_t>(ResType::MaxNum);
    // Packaged assets last loaded per name and type, for names the manifest does not list.
    std::unordered_map<std::string, std::array<engine::Handle<engine::Asset>, kResTypeCount>,
                       engine::NameHash, std::equal_to<>>
        m_packagedHits;
};

// Resolves the asset fields of scenes and templates ({"asset": path, "kind": kind}) through the
// resource manager's bundles (when one exists) and the packaged resources.
std::any ResolveSceneAsset(const std::string& path, const std::string& kind);

void RegisterResourceComponents(engine::ComponentRegistry& registry);

} // namespace tilehost::host
