// The asset side of PackagedResources: decoding by kind, the caches and their sweep.
#include "engine/assets/PackagedResources.h"

#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteSheet.h"
#include "engine/core/Error.h"
#include "engine/task/TaskScheduler.h"

namespace tilehost::engine {

// Returns the cached asset when it is still alive, otherwise decodes and caches it. A null result
// is not stored, so a name that was not found is looked up again next time.
std::shared_ptr<Asset> PackagedResources::Load(std::string_view name, AssetKind kind)
{
    Cache& cache = m_caches[static_cast<std::size_t>(kind)];
    if (auto it = cache.find(name); it != cache.end()) {
        if (!it->second->IsDestroyed()) return it->second;
        // A destroyed asset must leave the map first: emplace does not replace an existing key, so
        // the new asset would not be stored.
        cache.erase(it);
    }
    auto asset = Decode(name, kind);
    if (asset) cache.emplace(std::string(name), asset);
    return asset;
}

std::shared_ptr<Asset> PackagedResources::Decode(std::string_view name, AssetKind kind)
{
    // Sprites and text bypass the extension lookup below: a sprite may need two files, and text
    // accepts any extension.
    if (kind == AssetKind::Sprite) return LoadSprite(name);
    if (kind == AssetKind::Text) return LoadTextAsset(name);
    const auto path = Find(name, AssetKindExtensions(kind));
    if (!path) return nullptr;
    return DecodeAsset(kind, std::string(name), ReadFileBytes(*path));
}

std::shared_ptr<Asset> PackagedResources::LoadSprite(std::string_view name)
{
    // Loading through the texture cache lets sprites cut from the same image name share one
    // Texture.
    if (auto texture = Load<Texture>(name, AssetKind::Texture)) {
        std::optional<std::string> sheet;
        if (const auto sheetPath = Find(name, {"json"})) sheet = ReadFileText(*sheetPath);
        return SpriteOf(std::string(name), texture, sheet);
    }
    // "sheet/sprite": a named sprite of the sheet beside the image "sheet".
    const std::size_t slash = name.rfind('/');
    // For "ui/icons/ok" the slash is at 8, giving sheet "ui/icons" and sprite "ok". Names such as
    // "ok", "/ok" or "ui/" lack one of the two halves and yield null.
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == name.size()) return nullptr;
    const std::string_view sheetName = name.substr(0, slash);
    auto texture = Load<Texture>(sheetName, AssetKind::Texture);
    const auto sheetPath = texture ? Find(sheetName, {"json"}) : std::nullopt;
    if (!sheetPath) return nullptr;
    // The sheet is temporary and parsed again for each sprite not yet cached; the returned pointer
    // keeps just its own sprite, and through it the texture, alive.
    return SpriteSheet::Parse(ReadFileText(*sheetPath), texture, std::string(sheetName))
        .Find(name.substr(slash + 1));
}

void PackagedResources::Keep(std::vector<std::shared_ptr<Asset>> assets)
{
    // Null entries are skipped because the sweep dereferences what is in m_kept.
    for (auto& asset : assets)
        if (asset) m_kept.push_back(std::move(asset));
}

std::size_t PackagedResources::UnloadUnusedAssets()
{
    // Sprites hold their textures: repeat until a pass releases nothing.
    std::size_t released = 0;
    // A texture held by its cache and one sprite has a use count of 2. Once the sprite is dropped
    // the count falls to 1, and if the texture cache was already visited, the next pass releases
    // it.
    for (bool again = true; again;) {
        again = false;
        const std::size_t kept = m_kept.size();
        // A use count of 1 means this list is the sole owner.
        std::erase_if(m_kept,
                      [](const std::shared_ptr<Asset>& a) { return a.use_count() == 1 || a->IsDestroyed(); });
        released += kept - m_kept.size();
        again = kept != m_kept.size();
        for (auto& cache : m_caches)
            for (auto it = cache.begin(); it != cache.end();) {
                if (it->second.use_count() == 1 || it->second->IsDestroyed()) {
                    // erase returns the next element, so the iterator is advanced by hand only
                    // when the entry stays.
                    it = cache.erase(it);
                    ++released;
                    again = true;
                } else {
                    ++it;
                }
            }
    }
    return released;
}

TaskHandle PackagedResources::UnloadUnusedAssetsAsync(TaskScheduler& tasks)
{
    // Held by a shared pointer so that copies of the callable see the same flag. The first run
    // sets it and waits a frame; the second sweeps and finishes. The callable captures this, so
    // the object must outlive the task.
    auto started = std::make_shared<bool>(false);
    return tasks.Start(
        0,
        [this, started]() -> Wait {
            if (!*started) {
                *started = true;
                return Wait::ForNextFrame();
            }
            UnloadUnusedAssets();
            return Wait::Finished();
        },
        "UnloadUnusedAssets");
}

std::size_t PackagedResources::CachedCount() const
{
    // Counts entries per kind: a name loaded as both sprite and texture counts twice, and assets
    // in m_kept are left out.
    std::size_t count = 0;
    for (const auto& cache : m_caches)
        count += cache.size();
    return count;
}

} // namespace tilehost::engine
