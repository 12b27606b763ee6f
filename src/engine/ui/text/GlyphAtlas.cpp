/*
 * Caches glyph images for drawing text, with one atlas per font and pixel size. Get looks in the
 * cache, then rasterises, asks Place for a spot on the last page and copies the coverage there,
 * opening a new page when the spot is refused. The pen fields describe the last page only, so
 * earlier pages receive no more glyphs. Code points the font lacks are remembered too and are not
 * rasterised again.
 */
#include "engine/ui/text/GlyphAtlas.h"

#include <algorithm>
#include <map>

namespace tilehost::engine {

GlyphAtlas& GlyphAtlas::For(const std::shared_ptr<Font>& font, int pixelSize)
{
    static std::map<std::pair<const Font*, int>, std::unique_ptr<GlyphAtlas>> atlases;
    pixelSize = std::clamp(pixelSize, Font::kMinPixelSize, Font::kMaxPixelSize);
    // The key is a raw pointer, but the atlas shares ownership of its font, so the address cannot
    // pass to another font while the entry exists.
    auto& slot = atlases[{font.get(), pixelSize}];
    if (!slot) slot = std::make_unique<GlyphAtlas>(font, pixelSize);
    return *slot;
}

// m_metrics is read through m_font, so m_font must stay declared before it, and the font must not
// be null.
GlyphAtlas::GlyphAtlas(std::shared_ptr<Font> font, int pixelSize)
    : m_font(std::move(font)), m_pixelSize(pixelSize), m_metrics(m_font->Metrics(pixelSize))
{
}

float GlyphAtlas::Kerning(char32_t left, char32_t right) const
{
    return m_font->Kerning(left, right, m_pixelSize);
}

void GlyphAtlas::NewPage()
{
    std::vector<std::uint8_t> white(static_cast<std::size_t>(kPageSize) * kPageSize * 4, 255);
    for (std::size_t i = 3; i < white.size(); i += 4)
        white[i] = 0; // transparent white: filtering at glyph edges never darkens them
    m_pages.push_back(Texture::FromPixels("glyphs " + m_font->FamilyName() + " " +
                                              std::to_string(m_pixelSize) + "px #" +
                                              std::to_string(m_pages.size()),
                                          kPageSize, kPageSize, std::move(white)));
    m_penX = m_penY = m_rowHeight = 0;
}

bool GlyphAtlas::Place(int w, int h, int& x, int& y)
{
    if (m_pages.empty()) return false;
    // With the pen at 500, a padded width of 20 would pass 512, so the glyph starts a new row
    // below the tallest one of this row.
    if (m_penX + w > kPageSize) {
        m_penX = 0;
        m_penY += m_rowHeight;
        m_rowHeight = 0;
    }
    if (m_penY + h > kPageSize) return false;
    x = m_penX;
    y = m_penY;
    m_penX += w;
    m_rowHeight = std::max(m_rowHeight, h);
    return true;
}

const GlyphAtlas::Glyph* GlyphAtlas::Get(char32_t codepoint)
{
    if (auto it = m_glyphs.find(codepoint); it != m_glyphs.end()) return &it->second;
    if (m_missing.count(codepoint)) return nullptr;
    auto bitmap = m_font->Rasterize(codepoint, m_pixelSize);
    if (!bitmap) {
        m_missing[codepoint] = true;
        return nullptr;
    }
    Glyph glyph;
    glyph.metrics = bitmap->metrics;
    const int w = bitmap->metrics.width, h = bitmap->metrics.height;
    // Blank or oversized glyphs keep page -1 and are not drawn, but their metrics still advance
    // the pen.
    if (w > 0 && h > 0 && w + 2 * kPadding <= kPageSize && h + 2 * kPadding <= kPageSize) {
        int x = 0, y = 0;
        if (!Place(w + 2 * kPadding, h + 2 * kPadding, x, y)) {
            NewPage();
            // The size test above ensures that the glyph fits an empty page, so this result needs
            // no check.
            Place(w + 2 * kPadding, h + 2 * kPadding, x, y);
        }
        Texture& page = *m_pages.back();
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
        for (std::size_t i = 0; i < bitmap->alpha.size() && i * 4 + 3 < rgba.size(); ++i)
            rgba[i * 4 + 3] = bitmap->alpha[i];
        page.SetPixels(x + kPadding, y + kPadding, w, h, rgba);
        glyph.page = static_cast<int>(m_pages.size()) - 1;
        glyph.pixels = {static_cast<float>(x + kPadding), static_cast<float>(y + kPadding),
                        static_cast<float>(w), static_cast<float>(h)};
    }
    // References into an unordered_map survive rehashing and entries are not erased, so the
    // returned pointer lasts as long as the atlas.
    return &(m_glyphs[codepoint] = glyph);
}

} // namespace tilehost::engine
