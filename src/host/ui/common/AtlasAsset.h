#pragma once
// A list of sprites fetched by name, filled in the scene, by script, or from a sprite sheet.
#include "engine/assets/Sprite.h"
#include "engine/scene/Behaviour.h"

#include <memory>
#include <string>
#include <vector>

namespace tilehost::engine {
class PackagedResources;
}

namespace tilehost::host {

class AtlasAsset : public engine::Behaviour {
  public:
    std::vector<std::shared_ptr<engine::Sprite>> spriteList;

    // The first sprite of that exact name, or null.
    std::shared_ptr<engine::Sprite> GetSpriteByName(const std::string& name) const;
    // Appends (duplicates are kept; a null sprite is refused with an error).
    void AddSprite(std::shared_ptr<engine::Sprite> sprite);
    const std::vector<std::shared_ptr<engine::Sprite>>& sprites() const { return spriteList; }
    // Appends every sprite of the sheet `name`, in the sheet's order; returns how many. The sheet
    // is the first asset of the bundle `name` when the bundle manifest lists one, else the sheet
    // beside the packaged image ("ui/icons": ui/icons.png cut by ui/icons.json). An image without
    // a sheet adds itself; a missing image is an error naming it.
    int LoadSpriteSheet(engine::PackagedResources& resources, const std::string& name);
};

} // namespace tilehost::host
