#pragma once
// A texture: RGBA8 pixels, row-major with the TOP row first (what the renderer and SDL take), a
// filter mode, and a version counter that changes whenever the pixels do, so the renderer knows
// when to upload them again.
//
// Textures are engine objects owned by std::shared_ptr (the asset caches, components' AssetRefs,
// the glyph atlas). Holders that must not keep one alive take a Handle<Texture>, which reports
// the texture released once its last owner let go.
//
// Decoding takes PNG bytes (stb_image, after a check of the chunk lengths) and JPEG bytes
// (libjpeg-turbo). Images above kMaxPixels are refused from the header alone, before any pixel
// memory is allocated.
#include "engine/assets/Asset.h"
#include "engine/core/Color.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tilehost::engine {

enum class FilterMode { Point, Bilinear };

class Texture : public Asset {
  public:
    // Largest image a texture holds: 4096 x 4096 pixels (64 MiB of RGBA), any shape within that
    // count, neither side above kMaxSide.
    static constexpr std::int64_t kMaxPixels = 4096 * 4096;
    static constexpr int kMaxSide = 16384;

    // A texture of width x height transparent black pixels. Throws tilehost::Error for a size
    // below 1 or above the limits.
    static std::shared_ptr<Texture> Create(std::string name, int width, int height,
                                           FilterMode filter = FilterMode::Bilinear);
    // A texture holding `rgba` (width * height * 4 bytes, top row first); throws on a wrong size.
    static std::shared_ptr<Texture> FromPixels(std::string name, int width, int height,
                                               std::vector<std::uint8_t> rgba,
                                               FilterMode filter = FilterMode::Bilinear);
    // Decodes PNG or JPEG bytes. Throws tilehost::Error naming `name` for bytes that are no such
    // image, are damaged, or exceed the limits.
    static std::shared_ptr<Texture> Decode(std::string name, std::span<const std::uint8_t> bytes,
                                           FilterMode filter = FilterMode::Bilinear);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    FilterMode Filter() const { return m_filter; }
    void SetFilter(FilterMode filter) { m_filter = filter; }

    // Width() * Height() * 4 bytes, RGBA, top row first.
    std::span<const std::uint8_t> Pixels() const { return m_pixels; }
    // For writing many pixels in place; call Apply() afterwards so the renderer sees them.
    std::span<std::uint8_t> MutablePixels() { return m_pixels; }

    // x from the left, y from the top. Out-of-range reads give transparent black, out-of-range
    // writes are ignored.
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 color);
    // Replaces every pixel (width * height * 4 bytes); throws on a wrong size.
    void SetPixels(std::span<const std::uint8_t> rgba);
    // Replaces the block at (x, y) from the top-left of size w x h with `rgba` (w * h * 4 bytes,
    // top row first); throws when the block is not inside the texture or the size is wrong.
    void SetPixels(int x, int y, int w, int h, std::span<const std::uint8_t> rgba);
    // Marks the pixels changed (after writing through MutablePixels).
    void Apply() { ++m_version; }

    // Changes with every pixel write and Apply(); the renderer uploads again when it differs
    // from the version it uploaded.
    std::uint64_t Version() const { return m_version; }

  private:
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba, FilterMode filter);

    int m_width;
    int m_height;
    FilterMode m_filter;
    std::vector<std::uint8_t> m_pixels;
    std::uint64_t m_version = 1;
};

} // namespace tilehost::engine
