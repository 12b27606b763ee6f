#pragma once
// The resources packaged with a game: files under GAME_DIR/Resources/, each named by its path
// relative to that folder without its last extension ("ui/login" for ui/login.json). The exact
// file name matches as well ("LuaScripts/main.lua" for that very file) and wins over a longer one.
//
// Two files that differ only in extension ("ui/bg.png" and "ui/bg.json") make their common name
// ambiguous: a lookup fails with an error naming both, unless the caller's list of extensions
// leaves only one. Names are matched case-sensitively, like the file system.
//
// Load(name, kind) decodes the asset of that kind and keeps it in the kind's cache (one per
// kind, keyed by the name as given), so later loads return the same object. The caches are the
// only owners the engine keeps: UnloadUnusedAssets drops every cached asset that nothing else
// holds any more, and weak handles to it then report it released.
#include "engine/assets/AssetKind.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Files.h"
#include "engine/core/NameHash.h"
#include "engine/task/Wait.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tilehost::engine {

class TaskScheduler;

class PackagedResources {
  public:
    explicit PackagedResources(std::filesystem::path root) : m_root(std::move(root)) {}

    const std::filesystem::path& Root() const { return m_root; }

    // The file named by `name`, none when there is none. `extensions` (without the dot, compared
    // without case) keeps only files of those kinds; empty keeps every file. Throws tilehost::Error
    // for a name that is empty, absolute or climbs out with "..", and for an ambiguous name.
    std::optional<std::filesystem::path> Find(std::string_view name,
                                              const std::vector<std::string_view>& extensions = {}) const;

    // The text asset of that name (any file), none when there is none. Throws tilehost::Error as
    // Find does, and when the file exists but cannot be read.
    std::shared_ptr<TextAsset> LoadTextAsset(std::string_view name) const;

    // The asset `name` of that kind, none when no file of the kind's extensions has that name.
    // A sprite comes from the image `name` (the first sprite of the sheet "name.json" beside it,
    // if any) or, when there is no such image, is the sprite named by the last part of `name` in
    // the sheet named by the rest ("ui/icons/ok": sprite "ok" of ui/icons). Throws tilehost::Error
    // as Find does and when the file does not decode as that kind.
    std::shared_ptr<Asset> Load(std::string_view name, AssetKind kind);
    template <class T> std::shared_ptr<T> Load(std::string_view name, AssetKind kind)
    {
        return std::dynamic_pointer_cast<T>(Load(name, kind));
    }

    // The cached asset of that name and kind, or null: no file is looked at, nothing is shared.
    Asset* Cached(std::string_view name, AssetKind kind) const
    {
        const Cache& cache = m_caches[static_cast<std::size_t>(kind)];
        auto it = cache.find(name);
        return it == cache.end() || it->second->IsDestroyed() ? nullptr : it->second.get();
    }

    // Keeps assets loaded elsewhere (from a bundle that was closed keeping them) until the next
    // sweep finds nothing else holding them.
    void Keep(std::vector<std::shared_ptr<Asset>> assets);

    // Drops the cached and kept assets nothing else holds; returns how many were released.
    std::size_t UnloadUnusedAssets();
    // The same as a task that finishes in a later frame (the release runs in the next frame's
    // task step); wait on the handle.
    TaskHandle UnloadUnusedAssetsAsync(TaskScheduler& tasks);
    std::size_t CachedCount() const;

  private:
    using Cache = std::unordered_map<std::string, std::shared_ptr<Asset>, NameHash, std::equal_to<>>;
    std::shared_ptr<Asset> Decode(std::string_view name, AssetKind kind);
    std::shared_ptr<Asset> LoadSprite(std::string_view name);

    std::filesystem::path m_root;
    Cache m_caches[std::size(kAllAssetKinds)];
    std::vector<std::shared_ptr<Asset>> m_kept;
};

} // namespace tilehost::engine
