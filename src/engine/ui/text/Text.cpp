/*
 * Connects a text component's settings to the layout system and the canvas mesh. Setters store a
 * value and mark what it affects as dirty; text is measured when a preferred size is asked for and
 * laid out when the mesh is populated. Settings makes a copy in screen pixels for TextGenerator,
 * and results are divided by the same scale to return to canvas units. OnPopulateMesh refreshes
 * m_layout, m_pages and m_submeshes together, and MainTexture and Submeshes report what its last
 * run left.
 */
#include "engine/ui/text/Text.h"

#include "engine/core/Log.h"
#include "engine/ui/canvas/Canvas.h"
#include "engine/ui/text/GlyphAtlas.h"

#include <algorithm>

#include <cmath>

namespace tilehost::engine {

namespace {
const std::shared_ptr<Font>& DefaultFont()
{
    static std::shared_ptr<Font> font;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failed load is logged once and not repeated; later calls
        // then return null, for which the generator gives an empty layout.
        tried = true;
        try {
            font = Font::LoadDefault();
        } catch (const std::exception& e) {
            LogError(std::string("texts have no default font: ") + e.what());
        }
    }
    return font;
}
} // namespace

void Text::Changed()
{
    SetVerticesDirty();
    SetLayoutDirty();
}

void Text::SetText(std::string text)
{
    // Setting the same string again costs no rebuild.
    if (text == m_text) return;
    m_text = std::move(text);
    Changed();
}

void Text::SetFont(std::shared_ptr<Font> font)
{
    if (font == m_font) return;
    m_font = std::move(font);
    Changed();
    // Another font draws from other atlas textures, so vertices and layout alone are not enough.
    SetMaterialDirty();
}

void Text::SetFontSize(int size)
{
    // A refused size leaves the old one in place, whereas the best-fit limits below are clamped.
    if (size < Font::kMinPixelSize || size > Font::kMaxPixelSize) {
        LogWarning("Text '" + Name() + "': fontSize " + std::to_string(size) + " is refused (1 to 1024)");
        return;
    }
    m_settings.fontSize = size;
    Changed();
}

void Text::SetFontStyle(FontStyle style)
{
    m_settings.fontStyle = style;
    Changed();
}

void Text::SetLineSpacing(float spacing)
{
    // NaN or infinity would carry through the line height into the quad positions.
    if (!std::isfinite(spacing)) {
        LogWarning("Text '" + Name() + "': lineSpacing must be a finite number; the value is ignored");
        return;
    }
    m_settings.lineSpacing = spacing;
    Changed();
}

void Text::SetAlignment(TextAnchor alignment)
{
    m_settings.alignment = alignment;
    // Alignment moves lines within the rect but leaves the preferred size alone, so the layout is
    // not marked.
    SetVerticesDirty();
}

void Text::SetSupportRichText(bool rich)
{
    m_settings.richText = rich;
    Changed();
}

void Text::SetHorizontalOverflow(HorizontalWrapMode mode)
{
    m_settings.horizontalOverflow = mode;
    Changed();
}

void Text::SetVerticalOverflow(VerticalWrapMode mode)
{
    m_settings.verticalOverflow = mode;
    Changed();
}

void Text::SetResizeTextForBestFit(bool fit)
{
    m_settings.bestFit = fit;
    Changed();
}

void Text::SetResizeTextMinSize(int size)
{
    // The minimum may end up above the maximum; FittingSize copes with that order.
    m_settings.minSize = std::clamp(size, Font::kMinPixelSize, Font::kMaxPixelSize);
    Changed();
}

void Text::SetResizeTextMaxSize(int size)
{
    m_settings.maxSize = std::clamp(size, Font::kMinPixelSize, Font::kMaxPixelSize);
    Changed();
}

float Text::PixelScale() const
{
    Canvas* canvas = GetCanvas();
    const float scale = canvas ? canvas->RootCanvas().ScaleFactor() : 1.0f;
    // Callers divide by the result, so a scale that is not positive becomes 1.
    return scale > 0 ? scale : 1.0f;
}

// At scale 1.5 a font size of 14 becomes 21 and a rect width of 100 becomes 150. Line spacing is a
// factor and stays as it is.
TextSettings Text::Settings(Rect rect, float scale) const
{
    auto pixels = [scale](int size) {
        return std::clamp(static_cast<int>(std::lround(static_cast<float>(size) * scale)),
                          Font::kMinPixelSize, Font::kMaxPixelSize);
    };
    TextSettings s = m_settings;
    s.font = m_font ? m_font : DefaultFont();
    s.color = VertexColor();
    s.fontSize = pixels(s.fontSize);
    s.minSize = pixels(s.minSize);
    s.maxSize = pixels(s.maxSize);
    s.rect = {rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale};
    return s;
}

float Text::PreferredWidth() const
{
    const float scale = PixelScale();
    return TextGenerator::PreferredWidth(m_text, Settings(GetPixelAdjustedRect(), scale)) / scale;
}

// With wrapping on, the answer depends on the rect's current width, so it is out of date once that
// width changes.
float Text::PreferredHeight() const
{
    const float scale = PixelScale();
    return TextGenerator::PreferredHeight(m_text, Settings(GetPixelAdjustedRect(), scale)) / scale;
}

const Texture* Text::MainTexture() const
{
    return m_pages.empty() ? nullptr : m_pages.front().get();
}

void Text::OnPopulateMesh(VertexHelper& vh)
{
    const float scale = PixelScale();
    const TextSettings s = Settings(GetPixelAdjustedRect(), scale);
    m_layout = TextGenerator::Generate(m_text, s);
    // Cleared before the early return, so a text that becomes empty leaves no draw items behind.
    m_submeshes.clear();
    m_pages.clear();
    if (!s.font || m_layout.quads.empty()) return;
    // Uses the size from the layout, since best fit may have picked another and the quads' page
    // numbers belong to that atlas. It must follow Generate, which can add pages. The copied
    // pointers keep alive the textures that the submeshes refer to by raw pointer.
    m_pages = GlyphAtlas::For(s.font, m_layout.fontSize).Pages();
    // Quads grouped by page, so that each page is one draw item.
    for (int page = 0; page < static_cast<int>(m_pages.size()); ++page) {
        const int start = vh.currentIndexCount();
        for (const auto& q : m_layout.quads) {
            if (q.page != page) continue;
            const int v = vh.currentVertCount();
            // Back from screen pixels to the canvas's reference units.
            auto x = [&](float px, float py) { return (px + q.shear * (py - q.baseline)) / scale; };
            // The shear in x leans a corner by its height above the baseline: at 0.2, a corner 10
            // pixels above moves 2 pixels right and one 5 below moves 1 left.
            const float y0 = q.min.y / scale, y1 = q.max.y / scale;
            vh.AddVert({x(q.min.x, q.min.y), y0, 0}, q.color, {q.uvMin.x, q.uvMin.y});
            vh.AddVert({x(q.min.x, q.max.y), y1, 0}, q.color, {q.uvMin.x, q.uvMax.y});
            vh.AddVert({x(q.max.x, q.max.y), y1, 0}, q.color, {q.uvMax.x, q.uvMax.y});
            vh.AddVert({x(q.max.x, q.min.y), y0, 0}, q.color, {q.uvMax.x, q.uvMin.y});
            // The corners run bottom left, top left, top right, bottom right; the two triangles
            // share the diagonal from v to v + 2.
            vh.AddTriangle(v, v + 1, v + 2);
            vh.AddTriangle(v + 2, v + 3, v);
        }
        // A page that holds none of this text's glyphs gets no draw item.
        if (vh.currentIndexCount() > start)
            m_submeshes.push_back(
                {m_pages[static_cast<std::size_t>(page)].get(), start, vh.currentIndexCount() - start});
    }
}

} // namespace tilehost::engine
