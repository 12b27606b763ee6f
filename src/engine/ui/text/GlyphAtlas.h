#pragma once
// Rasterised glyphs of one font at one pixel size, packed into atlas pages on demand. Pages are
// textures of kPageSize x kPageSize, white with the glyph coverage in alpha; a full page starts
// the next one. A glyph keeps its page and place for the atlas's life, so meshes built from
// it stay valid; adding glyphs changes the page's Texture::Version() (upload again then).
// Main thread only (fonts are not thread-safe).
#include "engine/assets/Font.h"
#include "engine/assets/Texture.h"
#include "engine/core/Vector.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace tilehost::engine {

class GlyphAtlas {
  public:
    static constexpr int kPageSize = 512;
    static constexpr int kPadding = 1; // empty pixels around each glyph against bleeding

    struct Glyph {
        GlyphMetrics metrics;
        int page = -1; // -1: a blank glyph (space), nothing to draw
        Rect pixels;   // in the page, from its TOP-left corner
    };

    // The atlas of `font` at `pixelSize` (1..1024, clamped), made on first use; kept while
    // the program runs.
    static GlyphAtlas& For(const std::shared_ptr<Font>& font, int pixelSize);

    // The glyph for a code point, rasterised and packed the first time; nullptr when the font
    // lacks it.
    const Glyph* Get(char32_t codepoint);
    const std::vector<std::shared_ptr<Texture>>& Pages() const { return m_pages; }
    const FaceMetrics& Metrics() const { return m_metrics; }
    float Kerning(char32_t left, char32_t right) const;
    int PixelSize() const { return m_pixelSize; }
    const std::shared_ptr<Font>& GetFont() const { return m_font; }

    GlyphAtlas(std::shared_ptr<Font> font, int pixelSize);

  private:
    bool Place(int w, int h, int& x, int& y); // in the current page, false when full
    void NewPage();

    std::shared_ptr<Font> m_font;
    int m_pixelSize;
    FaceMetrics m_metrics;
    std::unordered_map<char32_t, Glyph> m_glyphs;
    std::unordered_map<char32_t, bool> m_missing;
    std::vector<std::shared_ptr<Texture>> m_pages;
    int m_penX = 0, m_penY = 0, m_rowHeight = 0; // shelf packing in the last page
};

} // namespace tilehost::engine
