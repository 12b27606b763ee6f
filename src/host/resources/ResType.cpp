/*
 * Maps the resource kinds that callers name to engine asset kinds, several sharing one: Lua, Text
 * and TextAsset are all read as text.
 */
#include "host/resources/ResType.h"

namespace tilehost::host {

std::optional<engine::AssetKind> AssetKindOf(ResType type)
{
    using engine::AssetKind;
    switch (type) {
    case ResType::Lua:
    case ResType::Text:
    case ResType::TextAsset:
        return AssetKind::Text;
    case ResType::GameObject:
    case ResType::Prefab:
    case ResType::Atlas:
        return AssetKind::Template;
    case ResType::Texture:
        return AssetKind::Texture;
    case ResType::Sprite:
        return AssetKind::Sprite;
    case ResType::Material:
        return AssetKind::Material;
    case ResType::Animation:
        return AssetKind::AnimationClip;
    case ResType::Controller:
        return AssetKind::AnimatorController;
    case ResType::Audio:
        return AssetKind::AudioClip;
    case ResType::Font:
        return AssetKind::Font;
    case ResType::MaxNum:
        break;
    }
    // The switch has no default, so MaxNum and numbers without an enumerator, such as 20, both end
    // here.
    return std::nullopt;
}

} // namespace tilehost::host
