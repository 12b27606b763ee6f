/*
 * Keeps an ordered list of sprites and finds them by a linear scan, so the earliest entry wins
 * when names repeat. Loading a sheet tries the bundles first, then the packaged image with an
 * optional JSON description beside it, and only appends to the list.
 */
#include "host/ui/common/AtlasAsset.h"

#include "engine/assets/PackagedResources.h"
#include "engine/assets/SpriteSheet.h"
#include "engine/assets/Texture.h"
#include "engine/core/Error.h"
#include "engine/core/Files.h"
#include "host/resources/ResManager.h"

namespace tilehost::host {

std::shared_ptr<engine::Sprite> AtlasAsset::GetSpriteByName(const std::string& name) const
{
    // Entries can be null, since a scene list reads an unknown path as an empty entry, so the
    // pointer is tested before its name is read.
    for (const auto& sprite : spriteList)
        if (sprite && sprite->Name() == name) return sprite;
    return nullptr;
}

void AtlasAsset::AddSprite(std::shared_ptr<engine::Sprite> sprite)
{
    if (!sprite) throw Error("[AtlasAsset.AddSprite]: no sprite given");
    spriteList.push_back(std::move(sprite));
}

int AtlasAsset::LoadSpriteSheet(engine::PackagedResources& resources, const std::string& name)
{
    if (ResManager* manager = ResManager::Existing()) {
        const auto bundled = manager->LoadBundledSpriteSheet(name);
        spriteList.insert(spriteList.end(), bundled.begin(), bundled.end());
        // An empty bundle result falls through to the packaged image; the insert above added
        // nothing then, so no sprite is appended twice.
        if (!bundled.empty()) return static_cast<int>(bundled.size());
    }
    auto texture = resources.Load<engine::Texture>(name, engine::AssetKind::Texture);
    if (!texture) throw Error("[AtlasAsset.LoadSpriteSheet]: no image \"" + name + "\"");
    const auto sheetPath = resources.Find(name, {"json"});
    if (!sheetPath) {
        spriteList.push_back(engine::Sprite::WholeTexture(name, texture));
        return 1;
    }
    const auto sheet = engine::SpriteSheet::Parse(engine::ReadFileText(*sheetPath), texture, name);
    spriteList.insert(spriteList.end(), sheet.Sprites().begin(), sheet.Sprites().end());
    return static_cast<int>(sheet.Sprites().size());
}

} // namespace tilehost::host
