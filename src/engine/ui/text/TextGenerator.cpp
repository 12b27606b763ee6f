/*
 * Lays out text in screen pixels: styles the characters, picks a size, breaks lines and emits
 * textured quads for the glyphs shown. Generate runs all the steps, while the preferred sizes
 * share the styling and line breaking and stop at measuring; they use fontSize even when best fit
 * is on. Placed items point into the vector made by Chars, so that vector must outlive the lines.
 * The y axis points up, so lines step down from the top of the block.
 */
#include "engine/ui/text/TextGenerator.h"

#include "engine/ui/text/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

namespace tilehost::engine {

namespace {
constexpr float kItalicShear = 0.2f;

// Characters that BreakLines may break before and after. ASCII letters fall outside the ranges, so
// Latin words normally break at spaces.
bool IsCjk(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

struct Placed {
    const StyledChar* ch;
    const GlyphAtlas::Glyph* glyph; // nullptr: the font lacks it
    // Pen position from the line's left edge; Generate adds the alignment offset.
    float x;
    float advance;
};

struct Line {
    std::vector<Placed> items;
    float width = 0; // without trailing spaces
};

// Breaks into lines at `size`; wrapWidth < 0 never wraps.
std::vector<Line> BreakLines(const std::vector<StyledChar>& chars, GlyphAtlas& atlas, float wrapWidth)
{
    // Starting with one line makes an empty text one line high, and "a\\n" two.
    std::vector<Line> lines(1);
    float pen = 0;
    std::size_t breakAt = 0; // items before this index may stay when wrapping
    // The width ends at the last item that is not a space, so trailing spaces do not shift centred
    // or right-aligned lines.
    auto measure = [](Line& line) {
        float w = 0;
        for (const auto& p : line.items)
            if (p.ch->codepoint != ' ') w = p.x + p.advance;
        line.width = w;
    };
    char32_t previous = 0;
    for (const StyledChar& ch : chars) {
        if (ch.codepoint == '\n') {
            measure(lines.back());
            lines.emplace_back();
            pen = 0;
            breakAt = 0;
            previous = 0;
            continue;
        }
        // Dropped, so "\\r\\n" counts as a single break.
        if (ch.codepoint == '\r') continue;
        const GlyphAtlas::Glyph* glyph = atlas.Get(ch.codepoint);
        float advance = glyph ? glyph->metrics.advance : 0;
        // Room for the second strike that Generate draws one pixel to the right.
        if (ch.bold && glyph) advance += 1;
        if (previous != 0) pen += atlas.Kerning(previous, ch.codepoint);
        Line& line = lines.back();
        const bool space = ch.codepoint == ' ';
        // Spaces may hang past the edge, as the line width ignores them at the end. A character
        // wider than the whole wrap width stays on an empty line, since wrapping again would not
        // help.
        if (wrapWidth >= 0 && !space && pen + advance > wrapWidth + 0.001f && !line.items.empty()) {
            // Move what follows the last break opportunity to a new line.
            std::size_t cut = breakAt > 0 ? breakAt : line.items.size();
            // With no break opportunity nothing moves and the current character alone starts the
            // new line, which splits a long word. Example: at wrap width 50 and 10 pixels per
            // character without kerning, "ab cdef" overflows at e; "ab " stays, c and d move to 0
            // and 10, and e follows at 20.
            std::vector<Placed> moved(line.items.begin() + static_cast<std::ptrdiff_t>(cut),
                                      line.items.end());
            line.items.resize(cut);
            measure(line);
            lines.emplace_back();
            Line& next = lines.back();
            float x = 0;
            for (auto& p : moved) {
                p.x = x;
                x += p.advance;
                next.items.push_back(p);
            }
            pen = x;
            // The cut was at the last opportunity, so the moved items contain none.
            breakAt = 0;
        }
        // Fetched again because emplace_back may have reallocated the lines and left the earlier
        // reference dangling.
        Line& current = lines.back();
        if (IsCjk(ch.codepoint) && !current.items.empty()) breakAt = current.items.size();
        current.items.push_back({&ch, glyph, pen, advance});
        pen += advance;
        // The space itself stays on the old line; what follows may go to the next one.
        if (space || IsCjk(ch.codepoint)) breakAt = current.items.size();
        previous = ch.codepoint;
    }
    measure(lines.back());
    return lines;
}

float LineHeight(GlyphAtlas& atlas, float lineSpacing)
{
    return atlas.Metrics().lineHeight * lineSpacing;
}

// Even wrapped lines need the width check, since a single character can be wider than the rect.
bool Fits(const std::vector<Line>& lines, GlyphAtlas& atlas, const TextSettings& s)
{
    const float height = static_cast<float>(lines.size()) * LineHeight(atlas, s.lineSpacing);
    if (height > s.rect.height + 0.001f) return false;
    for (const auto& line : lines)
        if (line.width > s.rect.width + 0.001f) return false;
    return true;
}

std::vector<StyledChar> Chars(const std::string& text, const TextSettings& s)
{
    auto chars = ParseRichText(text, s.color, s.richText);
    const bool bold = s.fontStyle == FontStyle::Bold || s.fontStyle == FontStyle::BoldAndItalic;
    const bool italic = s.fontStyle == FontStyle::Italic || s.fontStyle == FontStyle::BoldAndItalic;
    for (auto& c : chars) {
        // The component's style adds to the tags, so a bold text stays bold after a closing tag.
        c.bold = c.bold || bold;
        c.italic = c.italic || italic;
    }
    return chars;
}

int FittingSize(const std::vector<StyledChar>& chars, const TextSettings& s)
{
    // If the minimum is above the maximum, both limits become the maximum: 30 and 20 give 20 and
    // 20.
    int low = std::max(1, std::min(s.minSize, s.maxSize)), high = std::max(low, s.maxSize);
    const float wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap ? s.rect.width : -1;
    auto fits = [&](int size) {
        GlyphAtlas& atlas = GlyphAtlas::For(s.font, size);
        return Fits(BreakLines(chars, atlas, wrap), atlas, s);
    };
    if (fits(high)) return high;
    // The search relies on smaller sizes fitting whenever a larger one does. With limits 10 and 40
    // and a largest fit of 25, it tries 40, 25, 33, 29, 27 and 26, then returns 25.
    while (low < high) { // the largest size that fits, or the minimum
        // Rounds up so that the range always shrinks: for 25 and 26, rounding down would try 25
        // forever.
        const int mid = (low + high + 1) / 2;
        if (fits(mid))
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}
} // namespace

TextLayout TextGenerator::Generate(const std::string& text, const TextSettings& s)
{
    TextLayout out;
    if (!s.font || s.fontSize < 1) return out;
    const auto chars = Chars(text, s);
    out.fontSize = s.bestFit ? FittingSize(chars, s) : s.fontSize;
    GlyphAtlas& atlas = GlyphAtlas::For(s.font, out.fontSize);
    const auto lines =
        BreakLines(chars, atlas, s.horizontalOverflow == HorizontalWrapMode::Wrap ? s.rect.width : -1);
    const float lineHeight = LineHeight(atlas, s.lineSpacing);
    // Counts the lines that truncation hides as well, as do width and lineWidths below.
    out.height = static_cast<float>(lines.size()) * lineHeight;
    int shown = static_cast<int>(lines.size());
    if (s.verticalOverflow == VerticalWrapMode::Truncate)
        shown = std::min(shown, static_cast<int>(std::floor((s.rect.height + 0.001f) / lineHeight)));
    // A rect of negative height would otherwise give a negative count.
    out.shownLines = std::max(shown, 0);
    const int anchor = static_cast<int>(s.alignment);
    // The anchors count row by row: MiddleRight is 5, so 5 % 3 = 2 gives 1 (right) and 5 / 3 = 1
    // gives 0.5 (middle).
    const float hAlign = static_cast<float>(anchor % 3) * 0.5f,
                vAlign = static_cast<float>(anchor / 3) * 0.5f;
    const float shownHeight = static_cast<float>(out.shownLines) * lineHeight;
    // A rect at y 0 of height 100 with 40 shown and vAlign 0.5 puts the top at 70. A block taller
    // than the rect spills over by the same rule, evenly on both sides when centred.
    const float top = s.rect.y + s.rect.height - (s.rect.height - shownHeight) * vAlign;
    const float page = static_cast<float>(GlyphAtlas::kPageSize);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const Line& line = lines[static_cast<std::size_t>(i)];
        out.lineWidths.push_back(line.width);
        out.width = std::max(out.width, line.width);
        if (i >= out.shownLines) continue;
        const float left = s.rect.x + (s.rect.width - line.width) * hAlign;
        const float baseline = top - static_cast<float>(i) * lineHeight - atlas.Metrics().ascent;
        for (const Placed& p : line.items) {
            // Missing and blank glyphs draw nothing; their advance is already in the positions of
            // later items.
            if (p.glyph == nullptr || p.glyph->page < 0) continue;
            const GlyphMetrics& m = p.glyph->metrics;
            const Rect& px = p.glyph->pixels;
            TextLayout::Quad q;
            // bearingY reaches from the baseline up to the glyph's top: with 10 and a height of
            // 13, the bottom lies 3 pixels below the baseline.
            q.min = {std::round(left + p.x) + static_cast<float>(m.bearingX),
                     baseline + static_cast<float>(m.bearingY - m.height)};
            q.max = {q.min.x + static_cast<float>(m.width), baseline + static_cast<float>(m.bearingY)};
            // Page pixels count from the top and v from the bottom, hence the flip: a glyph at y
            // 0, 16 high on a 512 page, spans v from 0.96875 to 1.
            q.uvMin = {px.x / page, 1 - (px.y + px.height) / page};
            q.uvMax = {(px.x + px.width) / page, 1 - px.y / page};
            q.page = p.glyph->page;
            q.color = p.ch->color;
            q.shear = p.ch->italic ? kItalicShear : 0;
            q.baseline = baseline;
            out.quads.push_back(q);
            if (p.ch->bold) { // double strike one pixel to the right
                q.min.x += 1;
                q.max.x += 1;
                out.quads.push_back(q);
            }
        }
    }
    return out;
}

float TextGenerator::PreferredWidth(const std::string& text, const TextSettings& s)
{
    if (!s.font || s.fontSize < 1) return 0;
    const auto chars = Chars(text, s);
    float width = 0;
    // Wrapping is off, so just the line breaks in the text itself separate lines, and the widest
    // one counts.
    for (const auto& line : BreakLines(chars, GlyphAtlas::For(s.font, s.fontSize), -1))
        width = std::max(width, line.width);
    return width;
}

float TextGenerator::PreferredHeight(const std::string& text, const TextSettings& s)
{
    if (!s.font || s.fontSize < 1) return 0;
    const auto chars = Chars(text, s);
    GlyphAtlas& atlas = GlyphAtlas::For(s.font, s.fontSize);
    // The same wrap width as in Generate, so without best fit the line count matches the layout
    // built from the same settings.
    const float wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap ? s.rect.width : -1;
    return static_cast<float>(BreakLines(chars, atlas, wrap).size()) * LineHeight(atlas, s.lineSpacing);
}

} // namespace tilehost::engine
