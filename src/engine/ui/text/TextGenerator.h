#pragma once
// Lays text out in a rect: line breaks at '\n', word wrap (between words, and between any two
// CJK characters, which have no spaces), alignment in nine positions, line spacing, vertical
// truncation, and best fit (the largest size between a minimum and a maximum at which the
// text fits). The result is a list of glyph quads in the rect's local space.
#include "engine/assets/Font.h"
#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/ui/layout/LayoutInterfaces.h"
#include "engine/ui/text/RichText.h"

#include <memory>
#include <string>
#include <vector>

namespace tilehost::engine {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct TextSettings {
    std::shared_ptr<Font> font;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool bestFit = false;
    int minSize = 10, maxSize = 40;
    Color32 color;
    Rect rect; // where the text goes, in local space
};

struct TextLayout {
    struct Quad {
        Vector2 min, max;     // local space
        Vector2 uvMin, uvMax; // uv with v up, as meshes take them
        int page;
        Color32 color;
        float shear; // italic: x shifts by shear * (y - baseline)
        float baseline;
    };
    std::vector<Quad> quads;
    std::vector<float> lineWidths;
    int fontSize = 0; // the size used (after best fit)
    float width = 0;  // the widest line
    float height = 0; // all lines, before truncation
    int shownLines = 0;
};

class TextGenerator {
  public:
    // The layout of `text` with `settings`; a missing font or size below 1 gives an empty one.
    static TextLayout Generate(const std::string& text, const TextSettings& settings);
    // Width of the widest line without wrapping, and the height wrapped to `settings.rect`.
    static float PreferredWidth(const std::string& text, const TextSettings& settings);
    static float PreferredHeight(const std::string& text, const TextSettings& settings);
};

} // namespace tilehost::engine
