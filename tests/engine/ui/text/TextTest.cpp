/*
 * Checks text layout at two levels: TextGenerator called directly with a settings struct, and a
 * Text component on a canvas whose result is read from the frame's draw items. Expected sizes are
 * mostly measured from the same font through Width and LineHeight instead of being written as
 * pixel numbers, so the checks compare results with each other. The component tests change the
 * text first, then run Frame(), and only then read Drawn().
 */
#include "engine/ui/text/Text.h"
#include "engine/core/Files.h"
#include "engine/core/Utf8.h"
#include "engine/ui/UiFixture.h"
#include "engine/ui/canvas/CanvasScaler.h"
#include "engine/ui/text/GlyphAtlas.h"

namespace tilehost::engine::testing {
namespace {

// The static is filled by the lambda on the first call, so the font file is read and decoded once
// and later calls share that Font. The file must exist at this path on the machine running the
// tests.
std::shared_ptr<Font> TestFont()
{
    static auto font = [] {
        const std::string text = ReadFileText("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        return Font::Decode("DejaVuSans", std::vector<std::uint8_t>(text.begin(), text.end()));
    }();
    return font;
}

// Fields not set here keep the TextSettings defaults; tests change wrapping, alignment or best fit
// on the returned copy.
TextSettings Settings(Rect rect, int size = 20)
{
    TextSettings s;
    s.font = TestFont();
    s.fontSize = size;
    s.rect = rect;
    return s;
}

// Measures with an empty rect, so the result serves as the width of the text on one unwrapped
// line.
float Width(const std::string& text, int size = 20)
{
    return TextGenerator::PreferredWidth(text, Settings({}, size));
}

float LineHeight(int size = 20)
{
    return GlyphAtlas::For(TestFont(), size).Metrics().lineHeight;
}

TEST(TextGeneratorTest, WrapsAtSpacesAndBetweenCjkCharactersAndBreaksAtNewlines)
{
    const float twoWords = Width("aaa bbb");
    // The spare unit lets "aaa bbb" fit but not the third word. The first line must then measure
    // exactly twoWords, so the space at the break adds nothing to its width.
    TextLayout layout = TextGenerator::Generate("aaa bbb ccc", Settings({0, 0, twoWords + 1, 500}));
    ASSERT_EQ(layout.lineWidths.size(), 2u);
    EXPECT_FLOAT_EQ(layout.lineWidths[0], twoWords);
    EXPECT_FLOAT_EQ(layout.lineWidths[1], Width("ccc"));

    // A word longer than the line is cut between characters.
    layout = TextGenerator::Generate("abcdefgh", Settings({0, 0, Width("abcd") + 0.5f, 500}));
    EXPECT_EQ(layout.lineWidths.size(), 2u);

    layout = TextGenerator::Generate("one\ntwo\n\nfour", Settings({0, 0, 500, 500}));
    // The empty line between the two newlines counts: "one", "two", "" and "four" make four.
    EXPECT_EQ(layout.lineWidths.size(), 4u);

    TextSettings overflow = Settings({0, 0, 10, 500});
    overflow.horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(TextGenerator::Generate("aaa bbb ccc", overflow).lineWidths.size(), 1u);

    // Chinese from the default font: two characters a line.
    TextSettings cjk = Settings({});
    cjk.font = Font::LoadDefault();
    const float two = TextGenerator::PreferredWidth("你好", cjk);
    cjk.rect = {0, 0, two + 1, 500};
    layout = TextGenerator::Generate("你好世界，再见", cjk);
    // Seven characters at no more than two a line need four lines. The full-width comma is one of
    // the seven quads.
    EXPECT_EQ(layout.lineWidths.size(), 4u);
    EXPECT_EQ(layout.quads.size(), 7u);
}

TEST(TextGeneratorTest, TruncatesAlignsAndFindsTheBestFit)
{
    const float h = LineHeight();
    // The height holds two lines and one unit more, so the third line is dropped whole; each
    // letter shown is one quad.
    TextSettings s = Settings({0, 0, 300, 2 * h + 1});
    TextLayout layout = TextGenerator::Generate("a\nb\nc", s);
    EXPECT_EQ(layout.shownLines, 2);
    EXPECT_EQ(layout.quads.size(), 2u);
    s.verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(TextGenerator::Generate("a\nb\nc", s).quads.size(), 3u);

    // Centred: the line's middle at the rect's middle (glyph bearings aside).
    s = Settings({-150, -50, 300, 100});
    s.alignment = TextAnchor::MiddleCenter;
    layout = TextGenerator::Generate("HHHH", s);
    const float left = layout.quads.front().min.x, right = layout.quads.back().max.x;
    EXPECT_NEAR((left + right) / 2, 0, 2);
    const float top = layout.quads.front().max.y, bottom = layout.quads.front().min.y;
    EXPECT_NEAR((top + bottom) / 2, 0, h / 2);
    s.alignment = TextAnchor::LowerRight;
    layout = TextGenerator::Generate("HHHH", s);
    EXPECT_NEAR(layout.quads.back().max.x, 150, 2);
    // y grows upwards here, so the lower right corner is x = -150 + 300 = 150 and y = -50.
    EXPECT_GT(layout.quads.back().min.y, -50 - 1);

    // Best fit: the largest size at which a paragraph fits the box, never above the maximum.
    s = Settings({0, 0, 200, 60});
    s.bestFit = true;
    s.minSize = 6;
    s.maxSize = 60;
    const std::string paragraph = "the quick brown fox jumps over the lazy dog";
    layout = TextGenerator::Generate(paragraph, s);
    // The result must lie strictly between both limits; otherwise a limit, not the box, could have
    // chosen the size and the comparison with the next size would prove nothing.
    ASSERT_GT(layout.fontSize, 6);
    ASSERT_LT(layout.fontSize, 60);
    EXPECT_LE(layout.height, 60.001f);
    // The same paragraph one size larger, laid out without best fit, must be taller than the box,
    // which shows that the search did not stop too early.
    TextSettings bigger = Settings({0, 0, 200, 60}, layout.fontSize + 1);
    const TextLayout tooBig = TextGenerator::Generate(paragraph, bigger);
    EXPECT_GT(tooBig.height, 60);
    s.maxSize = 12;
    // Two letters would fit this box at a larger size, so the maximum decides.
    EXPECT_EQ(TextGenerator::Generate("hi", s).fontSize, 12);
}

TEST(TextGeneratorTest, ColourTagsAndMarkupShownAsWritten)
{
    TextSettings s = Settings({0, 0, 500, 100});
    s.color = {10, 20, 30, 200};
    TextLayout layout = TextGenerator::Generate("a<color=#ff000080>b<color=blue>c</color></color>d", s);
    ASSERT_EQ(layout.quads.size(), 4u);
    EXPECT_EQ(layout.quads[0].color, (Color32{10, 20, 30, 200}));
    // A tag replaces the red, green and blue but its alpha is multiplied by the text's own: 0x80
    // is 128, and 128 * 200 / 255 is 100 in whole numbers. The nested blue is opaque and gets 200,
    // so the outer tag's alpha does not carry into it.
    EXPECT_EQ(layout.quads[1].color, (Color32{255, 0, 0, 128 * 200 / 255}));
    EXPECT_EQ(layout.quads[2].color, (Color32{0, 0, 255, 200}));
    EXPECT_EQ(layout.quads[3].color, (Color32{10, 20, 30, 200}));
    // Not a tag we know: shown as text; rich text off: tags shown too.
    EXPECT_EQ(TextGenerator::Generate("<color=zz>x</b>", s).quads.size(), 15u);
    s.richText = false;
    // With rich text off each character is drawn: 3 for the opening tag, 1 for x and 4 for the
    // closing tag.
    EXPECT_EQ(TextGenerator::Generate("<b>x</b>", s).quads.size(), 8u);
    // Broken UTF-8 draws replacement characters, never reads past the end.
    EXPECT_NO_THROW(TextGenerator::Generate(std::string("\xe4\xbd", 2), s));
}

class TextTest : public UiFixture {};

TEST_F(TextTest, PreferredSizesDriveLayoutsAndGlyphPagesBecomeDrawItems)
{
    auto* text =
        Make("label", MakeCanvas(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}}).AddComponent<Text>();
    text->SetFont(TestFont());
    text->SetFontSize(20);
    text->SetText("hello world");
    EXPECT_FLOAT_EQ(text->PreferredWidth(), Width("hello world"));
    // One unit wider than the wider word, so the text must wrap between the words; the preferred
    // height follows the current width and becomes two lines.
    Rect(text->GetGameObject()).SetSizeDelta({std::max(Width("hello"), Width("world")) + 1, 100});
    EXPECT_FLOAT_EQ(text->PreferredHeight(), 2 * LineHeight());
    Frame();
    ASSERT_EQ(Drawn().items.size(), 1u);
    EXPECT_NE(Drawn().items[0].texture, nullptr);
    // Ten letters at six indices a quad; the space draws nothing.
    EXPECT_EQ(Drawn().items[0].indices.size(), 10u * 6);

    // Forty different large CJK glyphs need more than one 512 x 512 page.
    std::string many;
    for (char32_t c = 0x4E00; c < 0x4E00 + 40; ++c)
        AppendUtf8(many, c);
    text->SetFont(nullptr); // the default font
    text->SetFontSize(120);
    // One line at size 120 is taller than the 100-unit box, so without overflow glyphs would be
    // cut and the count below would fail.
    text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    text->SetVerticalOverflow(VerticalWrapMode::Overflow);
    text->SetText(many);
    Frame();
    ASSERT_GE(Drawn().items.size(), 2u);
    EXPECT_NE(Drawn().items[0].texture, Drawn().items[1].texture);
    // The text is split into items by texture, so the sum over the items shows that no glyph was
    // lost or drawn twice at a page change.
    std::size_t indices = 0;
    for (const auto& item : Drawn().items)
        indices += item.indices.size();
    EXPECT_EQ(indices, 40u * 6);

    text->SetFontSize(0); // refused
    EXPECT_EQ(text->GetFontSize(), 120);
}

TEST_F(TextTest, GlyphsAreRasterisedAtTheSizeTheyTakeOnScreen)
{
    GameObject& canvas = MakeCanvas();
    auto* scaler = canvas.AddComponent<CanvasScaler>();
    scaler->scaleFactor = 2;
    auto* text = Make("label", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100}}).AddComponent<Text>();
    text->SetFont(TestFont());
    text->SetFontSize(20);
    text->SetText("HH");
    Frame();
    Frame(); // the first frame set the scale; the text rebuilt for it
    // Font size 20 times scale factor 2. The preferred width stays in canvas units, so the width
    // measured at 40 is halved again.
    EXPECT_EQ(text->Layout().fontSize, 40);
    EXPECT_NEAR(text->PreferredWidth(), Width("HH", 40) / 2, 0.01);
    // On screen the glyphs are as wide as their 40 px bitmaps.
    const auto& item = Drawn().items.at(0);
    // Vertices 0 and 2 are opposite corners of the first quad, so their x distance is the width
    // drawn on screen.
    EXPECT_NEAR(item.vertices[2].position.x - item.vertices[0].position.x,
                GlyphAtlas::For(TestFont(), 40).Get('H')->metrics.width, 0.01);
}

} // namespace
} // namespace tilehost::engine::testing
