#pragma once
// The resource kinds of ResManager.Load, and the engine asset kind each one loads from the
// packaged resources.
#include "engine/assets/AssetKind.h"

#include <cstdint>
#include <optional>

namespace tilehost::host {

enum class ResType : std::int32_t {
    Lua = 0,        // text asset
    Text = 1,       // text asset
    GameObject = 2, // scene-object template, cloned on load
    Prefab = 3,     // scene-object template, not cloned
    Texture = 4,
    Sprite = 5,
    Atlas = 6, // scene-object template, not cloned
    Material = 7,
    Animation = 8,  // animation clip
    Controller = 9, // animator controller
    Audio = 10,     // audio clip
    Font = 11,
    TextAsset = 12,
    MaxNum = 13, // the count of kinds; loads nothing
};

// The engine asset kind of `type`; none for MaxNum and values outside 0 to 12.
std::optional<engine::AssetKind> AssetKindOf(ResType type);

} // namespace tilehost::host
