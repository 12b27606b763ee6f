#pragma once
// An asset bundle: a zip archive whose first entry, "bundle.json", lists the bundle's assets in
// order (docs/bundles.md). Opened from a file or from bytes in memory; assets are decoded when
// first loaded and kept, so a second load returns the same object.
//
// Opening checks everything it can without decoding: the archive, the index (names unique,
// kinds known, entries present, plain relative entry names, sizes within the limits, no
// encrypted or unusually compressed entries) and that each entry starts like its kind. A bundle
// that fails any check does not open; the error names the file and the fault.
#include "engine/assets/AssetKind.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tilehost::engine {

class AssetBundle : public Object {
  public:
    static constexpr const char* kIndexEntry = "bundle.json";
    static constexpr std::uint64_t kMaxIndexSize = 1 << 20;      // bytes of bundle.json
    static constexpr std::uint64_t kMaxEntrySize = 256ull << 20; // bytes of one asset, uncompressed
    static constexpr std::size_t kMaxAssets = 65536;

    struct AssetInfo {
        std::string name;
        AssetKind kind = AssetKind::Text;
        std::string entry; // archive entry of the asset's bytes
        std::string sheet; // sprites: archive entry of the sprite sheet; empty for none
    };

    // Throws tilehost::Error naming the file (or `origin`) when the bundle does not open.
    static std::shared_ptr<AssetBundle> OpenFile(const std::filesystem::path& file);
    static std::shared_ptr<AssetBundle> OpenBytes(std::vector<std::uint8_t> bytes, std::string origin);

    ~AssetBundle() override;

    // The file or the origin given, for messages.
    const std::string& Origin() const { return m_origin; }
    const std::vector<AssetInfo>& Assets() const { return m_assets; }
    std::vector<std::string> GetAllAssetNames() const;
    // The first name of the list; none for a bundle without assets.
    std::optional<std::string> FirstAssetName() const;
    bool Contains(std::string_view name) const { return m_byName.contains(std::string(name)); }

    // The asset of that name, decoded on first use; none when the bundle has no such asset or was
    // unloaded. A sprite with a sheet is its sheet's first sprite; every sprite of the sheet is
    // the asset "<sprite asset>/<sprite name>" ("UI/tiles/11": sprite "11" of the sheet of the
    // sprite asset "UI/tiles"), unless the index lists an asset of exactly that name. Throws
    // tilehost::Error naming the bundle and the asset when it does not decode.
    std::shared_ptr<Asset> LoadAsset(std::string_view name);
    // Every sprite of the sprite asset `name` in its sheet's order (the one sprite of an asset
    // without a sheet); empty when the bundle has no sprite of that name. Throws as LoadAsset.
    std::vector<std::shared_ptr<Sprite>> LoadSheetSprites(std::string_view name);
    // LoadAsset of the first name; none for an empty bundle.
    std::shared_ptr<Asset> LoadFirstAsset();
    // The assets loaded so far (with every sprite of a sheet loaded).
    std::vector<std::shared_ptr<Asset>> LoadedAssets() const;

    // Closes the archive. With `unloadAllLoadedObjects` the assets loaded from it are destroyed
    // (their handles report them released) and none are returned; otherwise the bundle lets go
    // of them and returns them, for the caller to keep (PackagedResources::Keep keeps them until
    // unused). The bundle itself reports destroyed afterwards.
    std::vector<std::shared_ptr<Asset>> Unload(bool unloadAllLoadedObjects);
    bool IsUnloaded() const { return m_archive == nullptr; }

  private:
    struct Archive;
    AssetBundle(std::string origin, std::unique_ptr<Archive> archive);
    void ReadIndex();
    std::vector<std::uint8_t> ReadEntry(const std::string& entry, std::uint64_t limit) const;
    std::shared_ptr<Asset> Decode(const AssetInfo& info);
    std::shared_ptr<Asset> LoadSheetSprite(std::string_view name);

    std::string m_origin;
    std::unique_ptr<Archive> m_archive;
    std::vector<AssetInfo> m_assets;
    std::unordered_map<std::string, std::size_t> m_byName;
    std::unordered_map<std::string, std::shared_ptr<Asset>> m_loaded;
    // The sprites of each sprite asset with a sheet that was loaded, by asset name, in sheet order.
    std::unordered_map<std::string, std::vector<std::shared_ptr<Sprite>>> m_sheets;
};

// Whether `entry` is a plain relative archive name: not empty, no leading "/", no "\\", no NUL,
// no empty, "." or ".." parts.
bool IsPlainEntryName(std::string_view entry);

} // namespace tilehost::engine
