#pragma once
// A font face read through FreeType: TrueType, OpenType or one face of a collection (TTC), from
// bytes. It answers metrics at a pixel size and rasterises single glyphs to 8-bit alpha; pages of
// glyphs (the atlas) are the text renderer's business.
//
// All sizes are in pixels. Vertical values follow FreeType's sign: y grows upwards from the
// baseline, so `ascent` is positive and `descent` negative.
//
// The default font is WenQuanYi Micro Hei (Debian's fonts-wqy-microhei): one face with Latin and
// CJK glyphs, so Chinese text never falls back to boxes. It is read from kDefaultFontPath, or from
// the file named by the TILEHOST_DEFAULT_FONT environment variable when that is set.
#include "engine/assets/Asset.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tilehost::engine {

struct FaceMetrics {
    float ascent = 0;     // baseline to the top of the tallest glyphs, > 0
    float descent = 0;    // baseline to the bottom of the lowest glyphs, < 0
    float lineHeight = 0; // baseline to baseline
};

struct GlyphMetrics {
    float advance = 0; // pen movement to the next glyph
    int bearingX = 0;  // pen position to the bitmap's left edge
    int bearingY = 0;  // baseline to the bitmap's top edge (up is positive)
    int width = 0;     // bitmap size; 0 x 0 for a blank glyph such as a space
    int height = 0;
};

struct GlyphBitmap {
    GlyphMetrics metrics;
    std::vector<std::uint8_t> alpha; // width * height coverage bytes, top row first
};

class Font : public Asset {
  public:
    static constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    // Pixel sizes accepted by the metric and raster calls.
    static constexpr int kMinPixelSize = 1;
    static constexpr int kMaxPixelSize = 1024;

    // Reads face `faceIndex` of the font file in `bytes` (kept by the font). Throws tilehost::Error
    // naming `name` when the bytes are no font FreeType reads, the face does not exist, or the face
    // has no scalable outlines nor Unicode character map.
    static std::shared_ptr<Font> Decode(std::string name, std::vector<std::uint8_t> bytes, int faceIndex = 0);
    // The default font (see above); throws tilehost::Error naming the path and the package to
    // install when the file is missing or unreadable.
    static std::shared_ptr<Font> LoadDefault();
    static std::string DefaultFontPath();

    ~Font() override;

    std::string FamilyName() const;
    std::string StyleName() const;
    int FaceCount() const; // faces in the file (more than 1 for a collection)

    // Whether the face maps `codepoint` to a glyph of its own.
    bool HasGlyph(char32_t codepoint) const;
    FaceMetrics Metrics(int pixelSize) const;
    // Metrics of the glyph for `codepoint`; none when the face lacks it.
    std::optional<GlyphMetrics> Glyph(char32_t codepoint, int pixelSize) const;
    // The glyph's coverage bitmap; none when the face lacks it.
    std::optional<GlyphBitmap> Rasterize(char32_t codepoint, int pixelSize) const;
    // Extra horizontal pen movement between two glyphs (usually 0 or negative).
    float Kerning(char32_t left, char32_t right, int pixelSize) const;

  private:
    struct Face;
    Font(std::string name, std::unique_ptr<Face> face);
    void SetSize(int pixelSize) const;

    std::unique_ptr<Face> m_face;
};

} // namespace tilehost::engine
