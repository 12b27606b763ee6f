#include "engine/ui/text/Text.h"

#include "engine/core/Log.h"
#include "engine/ui/text/GlyphAtlas.h"

#include <cmath>

namespace tilehost::engine {

namespace {
const std::shared_ptr<Font>& DefaultFont()
{
    static std::shared_ptr<Font> font;
    static bool tried = false;
    if (!tried) {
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
    if (text == m_text) return;
    m_text = std::move(text);
    Changed();
}

void Text::SetFont(std::shared_ptr<Font> font)
{
    if (font == m_font) return;
    m_font = std::move(font);
    Changed();
    SetMaterialDirty();
}

void Text::SetFontSize(int size)
{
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
    m_settings.minSize = std::clamp(size, Font::kMinPixelSize, Font::kMaxPixelSize);
    Changed();
}

void Text::SetResizeTextMaxSize(int size)
{
    m_settings.maxSize = std::clamp(size, Font::kMinPixelSize, Font::kMaxPixelSize);
    Changed();
}

TextSettings Text::Settings(Rect rect) const
{
    TextSettings s = m_settings;
    s.font = m_font ? m_font : DefaultFont();
    s.color = VertexColor();
    s.rect = rect;
    return s;
}

float Text::PreferredWidth() const
{
    return TextGenerator::PreferredWidth(m_text, Settings(GetPixelAdjustedRect()));
}

float Text::PreferredHeight() const
{
    return TextGenerator::PreferredHeight(m_text, Settings(GetPixelAdjustedRect()));
}

const Texture* Text::MainTexture() const
{
    return m_pages.empty() ? nullptr : m_pages.front().get();
}

void Text::OnPopulateMesh(VertexHelper& vh)
{
    const TextSettings s = Settings(GetPixelAdjustedRect());
    m_layout = TextGenerator::Generate(m_text, s);
    m_submeshes.clear();
    m_pages.clear();
    if (!s.font || m_layout.quads.empty()) return;
    m_pages = GlyphAtlas::For(s.font, m_layout.fontSize).Pages();
    // Quads grouped by page, so that each page is one draw item.
    for (int page = 0; page < static_cast<int>(m_pages.size()); ++page) {
        const int start = vh.currentIndexCount();
        for (const auto& q : m_layout.quads) {
            if (q.page != page) continue;
            const int v = vh.currentVertCount();
            auto x = [&](float px, float py) { return px + q.shear * (py - q.baseline); };
            vh.AddVert({x(q.min.x, q.min.y), q.min.y, 0}, q.color, {q.uvMin.x, q.uvMin.y});
            vh.AddVert({x(q.min.x, q.max.y), q.max.y, 0}, q.color, {q.uvMin.x, q.uvMax.y});
            vh.AddVert({x(q.max.x, q.max.y), q.max.y, 0}, q.color, {q.uvMax.x, q.uvMax.y});
            vh.AddVert({x(q.max.x, q.min.y), q.min.y, 0}, q.color, {q.uvMax.x, q.uvMin.y});
            vh.AddTriangle(v, v + 1, v + 2);
            vh.AddTriangle(v + 2, v + 3, v);
        }
        if (vh.currentIndexCount() > start)
            m_submeshes.push_back(
                {m_pages[static_cast<std::size_t>(page)].get(), start, vh.currentIndexCount() - start});
    }
}

} // namespace tilehost::engine
