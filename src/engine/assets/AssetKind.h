#pragma once
// The asset kinds the engine loads, their names (as bundle.json and scene files write them),
// and decoding one asset of a kind from its bytes.
#include "engine/assets/Asset.h"

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tilehost::engine {

class Sprite;
class Texture;

enum class AssetKind {
    Text,               // TextAsset: any file
    Template,           // TemplateAsset: scene-object template (.json)
    Texture,            // Texture (.png, .jpg, .jpeg)
    Sprite,             // Sprite: an image, cut by the sprite sheet beside it when there is one
    Material,           // Material (.json)
    AnimationClip,      // AnimationClip (.json)
    AnimatorController, // AnimatorController (.json)
    AudioClip,          // AudioClip (.wav, .ogg, .flac, .mp3)
    Font,               // Font (.ttf, .otf, .ttc)
    Manifest,           // BundleManifest (.json)
};

inline constexpr AssetKind kAllAssetKinds[] = {AssetKind::Text,
                                               AssetKind::Template,
                                               AssetKind::Texture,
                                               AssetKind::Sprite,
                                               AssetKind::Material,
                                               AssetKind::AnimationClip,
                                               AssetKind::AnimatorController,
                                               AssetKind::AudioClip,
                                               AssetKind::Font,
                                               AssetKind::Manifest};

// "Text", "Template", "Texture", ... as in the enumeration.
std::string_view AssetKindName(AssetKind kind);
// The kind of that name; also "TextAsset", "GameObject" and "Prefab" (template). None otherwise.
std::optional<AssetKind> ParseAssetKind(std::string_view name);
// The file extensions (lower-case, without the dot) a kind is stored in; empty: any file.
const std::vector<std::string_view>& AssetKindExtensions(AssetKind kind);

// Decodes `bytes` as an asset of `kind` named `name`. A sprite decodes its image into a new
// texture; `sheet` is the sprite sheet beside it (the first sprite is returned). Throws
// tilehost::Error naming `name` for bytes that are not such an asset.
std::shared_ptr<Asset> DecodeAsset(AssetKind kind, const std::string& name,
                                   std::span<const std::uint8_t> bytes,
                                   std::optional<std::string_view> sheet = std::nullopt);
// The sprites of a texture: those of its sheet in the sheet's order (at least one), or the whole
// texture when there is no sheet. Throws tilehost::Error naming `name` for a bad or empty sheet.
std::vector<std::shared_ptr<Sprite>> SpritesOf(const std::string& name, std::shared_ptr<Texture> texture,
                                               std::optional<std::string_view> sheet);
// The first of SpritesOf.
std::shared_ptr<Sprite> SpriteOf(const std::string& name, std::shared_ptr<Texture> texture,
                                 std::optional<std::string_view> sheet);
// Whether the first bytes of a file (up to 64) can start an asset of that kind: the image,
// sound or font signature, or "{" for the JSON kinds. Text accepts anything.
bool StartsLikeKind(AssetKind kind, std::span<const std::uint8_t> head);
// Whether the asset is of that kind.
bool IsKind(const Asset& asset, AssetKind kind);
// The asset as a std::any holding std::shared_ptr of its own class (what AssetRef::Get reads).
std::any AssetAsAny(const std::shared_ptr<Asset>& asset);

} // namespace tilehost::engine
