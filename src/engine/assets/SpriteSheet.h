#pragma once
// A sprite sheet: a JSON file beside its texture ("ui/icons.json" beside "ui/icons.png") that
// cuts the texture into named sprites. A lone image without a sheet is one sprite.
//
//   {
//     "filter": "point",            optional: "point" or "bilinear", set on the texture
//     "pixelsPerUnit": 100,         optional, for every sprite
//     "sprites": [
//       {"name": "ok", "rect": [0, 0, 32, 16], "pivot": [0.5, 0.5], "border": [4, 4, 4, 4]}
//     ]
//   }
//
// "rect" is x, y, width, height in pixels from the image's TOP-left corner, as image editors
// show it (the Sprite converts to its lower-left origin); "pivot" (default centre) and "border"
// (left, bottom, right, top; default none) as Sprite.h describes. Names are unique and non-empty.
#include "engine/assets/Sprite.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tilehost::engine {

class SpriteSheet {
  public:
    // Throws tilehost::Error naming `origin` and the sprite for malformed JSON, a missing or
    // mistyped field, a duplicate name, or a rect outside the texture.
    static SpriteSheet Parse(std::string_view json, std::shared_ptr<Texture> texture,
                             const std::string& origin);

    // The sprites in the order the file lists them.
    const std::vector<std::shared_ptr<Sprite>>& Sprites() const { return m_sprites; }
    // The sprite of that name, null when there is none.
    std::shared_ptr<Sprite> Find(std::string_view name) const;
    const std::shared_ptr<Texture>& GetTexture() const { return m_texture; }

  private:
    std::shared_ptr<Texture> m_texture;
    std::vector<std::shared_ptr<Sprite>> m_sprites;
};

} // namespace tilehost::engine
