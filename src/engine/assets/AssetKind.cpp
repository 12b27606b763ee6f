/*
 * Maps asset kinds to names, file extensions, decoders and classes, mostly through one switch per
 * question. DecodeAsset sends raw bytes to the class that understands them, taking sprites through
 * SpriteOf and SpritesOf, which cut a texture by its optional sheet. StartsLikeKind judges a file
 * by its first bytes without decoding it. IsKind tests the class of a loaded asset, and AssetAsAny
 * uses it to recover the concrete pointer type. A new kind needs an entry in these functions and
 * in kAllAssetKinds.
 */
#include "engine/assets/AssetKind.h"

#include "engine/assets/AnimationClip.h"
#include "engine/assets/AnimatorController.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/BundleManifest.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/SpriteSheet.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Error.h"

namespace tilehost::engine {

namespace {

// The view shares the caller's memory and has no terminating zero, so it must not outlive `bytes`
// or be used as a C string.
std::string_view AsText(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The cast is unchecked, so the caller must have established the class with IsKind. It matters
// because std::any_cast matches the stored type exactly: a shared_ptr<Asset> inside would not be
// found as a shared_ptr<T>.
template <class T> std::any AnyOf(const std::shared_ptr<Asset>& asset)
{
    return std::static_pointer_cast<T>(asset);
}

} // namespace

std::string_view AssetKindName(AssetKind kind)
{
    switch (kind) {
    case AssetKind::Text:
        return "Text";
    case AssetKind::Template:
        return "Template";
    case AssetKind::Texture:
        return "Texture";
    case AssetKind::Sprite:
        return "Sprite";
    case AssetKind::Material:
        return "Material";
    case AssetKind::AnimationClip:
        return "AnimationClip";
    case AssetKind::AnimatorController:
        return "AnimatorController";
    case AssetKind::AudioClip:
        return "AudioClip";
    case AssetKind::Font:
        return "Font";
    case AssetKind::Manifest:
        return "Manifest";
    }
    return "?";
}

// Searches kAllAssetKinds by the names AssetKindName gives, so a kind left out of that array
// cannot be parsed. The extra spellings are tried afterwards; matching is case-sensitive.
std::optional<AssetKind> ParseAssetKind(std::string_view name)
{
    for (AssetKind kind : kAllAssetKinds)
        if (AssetKindName(kind) == name) return kind;
    if (name == "TextAsset") return AssetKind::Text;
    if (name == "GameObject" || name == "Prefab") return AssetKind::Template;
    return std::nullopt;
}

// The lists are function statics, so the returned reference stays valid after the call. Kinds
// without a case of their own, such as Material and Manifest, share the JSON list.
const std::vector<std::string_view>& AssetKindExtensions(AssetKind kind)
{
    static const std::vector<std::string_view> any;
    static const std::vector<std::string_view> json = {"json"};
    static const std::vector<std::string_view> image = {"png", "jpg", "jpeg"};
    static const std::vector<std::string_view> sound = {"wav", "ogg", "flac", "mp3"};
    static const std::vector<std::string_view> font = {"ttf", "otf", "ttc"};
    switch (kind) {
    case AssetKind::Text:
        return any;
    case AssetKind::Texture:
    case AssetKind::Sprite:
        return image;
    case AssetKind::AudioClip:
        return sound;
    case AssetKind::Font:
        return font;
    default:
        return json;
    }
}

std::vector<std::shared_ptr<Sprite>> SpritesOf(const std::string& name, std::shared_ptr<Texture> texture,
                                               std::optional<std::string_view> sheet)
{
    // Only an absent sheet selects the whole texture; a sheet that is present but empty still goes
    // to the parser.
    if (!sheet) return {Sprite::WholeTexture(name, std::move(texture))};
    auto parsed = SpriteSheet::Parse(*sheet, std::move(texture), name);
    // SpriteOf calls front() on the result, so an empty list must not leave this function.
    if (parsed.Sprites().empty()) throw Error("sprite sheet " + name + " lists no sprites");
    return parsed.Sprites();
}

std::shared_ptr<Sprite> SpriteOf(const std::string& name, std::shared_ptr<Texture> texture,
                                 std::optional<std::string_view> sheet)
{
    return SpritesOf(name, std::move(texture), sheet).front();
}

std::shared_ptr<Asset> DecodeAsset(AssetKind kind, const std::string& name,
                                   std::span<const std::uint8_t> bytes, std::optional<std::string_view> sheet)
{
    switch (kind) {
    // Text and Font are handed their own copy of the bytes, while the other kinds get a view of
    // the caller's buffer. `sheet` plays a part only for Sprite.
    case AssetKind::Text:
        return std::make_shared<TextAsset>(name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    case AssetKind::Template:
        return TemplateAsset::Parse(name, AsText(bytes));
    case AssetKind::Texture:
        return Texture::Decode(name, bytes);
    case AssetKind::Sprite:
        return SpriteOf(name, Texture::Decode(name, bytes), sheet);
    case AssetKind::Material:
        return Material::Parse(name, AsText(bytes));
    case AssetKind::AnimationClip:
        return AnimationClip::Parse(name, AsText(bytes));
    case AssetKind::AnimatorController:
        return AnimatorController::Parse(name, AsText(bytes));
    case AssetKind::AudioClip:
        return AudioClip::Decode(name, bytes);
    case AssetKind::Font:
        return Font::Decode(name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    case AssetKind::Manifest:
        return BundleManifest::Parse(name, AsText(bytes));
    }
    throw Error("asset " + name + ": unknown kind");
}

// A cheap test on a prefix: true means the bytes may be of that kind, and decoding can still fail.
bool StartsLikeKind(AssetKind kind, std::span<const std::uint8_t> head)
{
    const std::string_view h = AsText(head);
    auto starts = [&](std::string_view prefix) { return h.starts_with(prefix); };
    switch (kind) {
    case AssetKind::Text:
        return true;
    case AssetKind::Texture:
    case AssetKind::Sprite:
        return starts("\x89PNG\r\n\x1a\n") || starts("\xFF\xD8\xFF");
    case AssetKind::AudioClip:
        // The last test looks for an MPEG audio frame, whose first 11 bits are set. FF FB passes
        // because FB & E0 is E0; the JPEG start FF D8 fails because D8 & E0 is C0. The size is
        // tested first so that head[1] exists.
        return starts("RIFF") || starts("RF64") || starts("FORM") || starts("OggS") || starts("fLaC") ||
               starts("ID3") || (h.size() >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0);
    case AssetKind::Font:
        // The length is given because this signature contains zero bytes. Taken as a plain C
        // string it would end at the first one, and the empty prefix would match any file.
        return starts(std::string_view("\0\x01\0\0", 4)) || starts("OTTO") || starts("true") ||
               starts("ttcf");
    // For the JSON kinds a UTF-8 byte order mark and then whitespace are skipped before looking
    // for the brace. A head that is empty or all whitespace is accepted, as the object may begin
    // further on; that test also keeps rest[first] from being indexed with npos.
    default: {
        std::string_view rest = h;
        if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
        const std::size_t first = rest.find_first_not_of(" \t\r\n");
        return first == std::string_view::npos || rest[first] == '{';
    }
    }
}

// dynamic_cast also accepts classes derived from the one named, and a value outside the
// enumeration gives false.
bool IsKind(const Asset& asset, AssetKind kind)
{
    switch (kind) {
    case AssetKind::Text:
        return dynamic_cast<const TextAsset*>(&asset) != nullptr;
    case AssetKind::Template:
        return dynamic_cast<const TemplateAsset*>(&asset) != nullptr;
    case AssetKind::Texture:
        return dynamic_cast<const Texture*>(&asset) != nullptr;
    case AssetKind::Sprite:
        return dynamic_cast<const Sprite*>(&asset) != nullptr;
    case AssetKind::Material:
        return dynamic_cast<const Material*>(&asset) != nullptr;
    case AssetKind::AnimationClip:
        return dynamic_cast<const AnimationClip*>(&asset) != nullptr;
    case AssetKind::AnimatorController:
        return dynamic_cast<const AnimatorController*>(&asset) != nullptr;
    case AssetKind::AudioClip:
        return dynamic_cast<const AudioClip*>(&asset) != nullptr;
    case AssetKind::Font:
        return dynamic_cast<const Font*>(&asset) != nullptr;
    case AssetKind::Manifest:
        return dynamic_cast<const BundleManifest*>(&asset) != nullptr;
    }
    return false;
}

std::any AssetAsAny(const std::shared_ptr<Asset>& asset)
{
    // IsKind takes a reference, so a null pointer has to leave first; it becomes an empty
    // std::any.
    if (!asset) return {};
    if (IsKind(*asset, AssetKind::Text)) return AnyOf<TextAsset>(asset);
    if (IsKind(*asset, AssetKind::Template)) return AnyOf<TemplateAsset>(asset);
    if (IsKind(*asset, AssetKind::Texture)) return AnyOf<Texture>(asset);
    if (IsKind(*asset, AssetKind::Sprite)) return AnyOf<Sprite>(asset);
    if (IsKind(*asset, AssetKind::Material)) return AnyOf<Material>(asset);
    if (IsKind(*asset, AssetKind::AnimationClip)) return AnyOf<AnimationClip>(asset);
    if (IsKind(*asset, AssetKind::AnimatorController)) return AnyOf<AnimatorController>(asset);
    if (IsKind(*asset, AssetKind::AudioClip)) return AnyOf<AudioClip>(asset);
    if (IsKind(*asset, AssetKind::Font)) return AnyOf<Font>(asset);
    if (IsKind(*asset, AssetKind::Manifest)) return AnyOf<BundleManifest>(asset);
    // An asset that matches none of the kinds is stored as a plain shared_ptr<Asset>, so only a
    // reader asking for that type finds it.
    return asset;
}

} // namespace tilehost::engine
