// UI scenes drawn headless against their golden images: each image type, a nine-sliced button,
// a masked scroll view, a gradient mesh effect and nested canvas groups with alpha.
#include "UiScenes.h"
#include "engine/core/Files.h"
#include "engine/ui/canvas/CanvasGroup.h"
#include "engine/ui/canvas/Mask.h"
#include "engine/ui/canvas/MeshEffect.h"
#include "engine/ui/graphics/Image.h"
#include "engine/ui/graphics/RawImage.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/widgets/ScrollRect.h"

namespace tilehost::test {
namespace {

using engine::Color;
using engine::Color32;
using engine::Image;
using engine::Sprite;
using engine::SpriteBorder;
using engine::Texture;

// A 24 x 24 button face: a dark rim, a light body shaded from top to bottom, an 8-pixel border.
std::shared_ptr<Texture> ButtonTexture()
{
    return PaintTexture("button", 24, 24, [](int x, int y) {
        // Coordinates run from 0 to 23, so the rim is two pixels wide: 0 and 1 on one side, 22 and
        // 23 on the other.
        const bool rim = x < 2 || y < 2 || x > 21 || y > 21;
        // Rounds the corners: inside each 4 x 4 corner square, pixels whose distances from the two
        // edges add up to less than 5 are cut. (1, 3) gives 4 and goes, (2, 3) gives 5 and stays.
        const bool corner = (x < 4 || x > 19) && (y < 4 || y > 19) &&
                            (x + y < 5 || (23 - x) + y < 5 || x + (23 - y) < 5 || (23 - x) + (23 - y) < 5);
        // Tested before the rim, because pixels such as (0, 0) belong to both and would otherwise
        // be drawn dark.
        if (corner) return Color32{0, 0, 0, 0};
        if (rim) return Color32{30, 60, 20, 255};
        // The body covers rows 2 to 21, so the shade runs from 222 down to 146. Neither it nor the
        // value 20 lower, used for green, leaves the range of a byte.
        const auto shade = static_cast<std::uint8_t>(230 - y * 4);
        return Color32{shade, static_cast<std::uint8_t>(shade - 20), 80, 255};
    });
}

std::shared_ptr<Texture> Checker(int cell = 4)
{
    // Integer division gives the cell, and the parity of column plus row gives the colour: with a
    // cell of 4, (3, 3) is red and (4, 0) is light.
    return PaintTexture("checker", 16, 16, [cell](int x, int y) {
        return ((x / cell + y / cell) % 2) ? Color32{230, 230, 240, 255} : Color32{200, 40, 60, 255};
    });
}

// Adds nothing to the shared scene fixture; it gives these tests a suite name of their own.
class GoldenUi : public UiScene {};

TEST_F(GoldenUi, EachImageType)
{
    auto checker = Checker();
    auto checkerSprite = Sprite::WholeTexture("checker", checker);
    auto button = ButtonTexture();
    // Borders of 8 on a face of 24 leave a middle of 8 x 8, and the rim and the cut corners lie
    // wholly within the borders.
    auto buttonSprite =
        Sprite::Create("button", button, {0, 0, 24, 24}, {0.5f, 0.5f}, SpriteBorder{8, 8, 8, 8});

    auto image = [&](const char* name, float x, float y, float w, float h) {
        return Place(name, *canvas, x, y, w, h).AddComponent<Image>();
    };
    image("plain", 8, 8, 40, 40)->SetColor(Color{0.2f, 0.6f, 0.9f, 1});
    image("simple", 56, 8, 56, 40)->SetSprite(checkerSprite);
    Image* tinted = image("tinted", 120, 8, 40, 40);
    tinted->SetSprite(checkerSprite);
    tinted->SetColor(Color{1, 1, 0.3f, 0.6f});
    Image* sliced = image("sliced", 168, 8, 64, 40);
    sliced->SetSprite(buttonSprite);
    sliced->SetType(Image::Type::Sliced);
    // At one texel to a unit, 72 x 40 holds 4.5 by 2.5 copies of the 16-pixel texture, so the
    // tiles at two edges are cut.
    Image* tiled = image("tiled", 8, 56, 72, 40);
    tiled->SetSprite(checkerSprite);
    tiled->SetType(Image::Type::Tiled);
    Image* horizontal = image("filled-horizontal", 88, 56, 64, 16);
    horizontal->SetSprite(checkerSprite);
    horizontal->SetType(Image::Type::Filled);
    horizontal->SetFillMethod(Image::FillMethod::Horizontal);
    // 0.6 of 64 is 38.4, so the filled part ends inside a pixel.
    horizontal->SetFillAmount(0.6f);
    Image* radial = image("filled-radial", 168, 56, 48, 48);
    radial->SetSprite(checkerSprite);
    radial->SetType(Image::Type::Filled);
    radial->SetFillMethod(Image::FillMethod::Radial360);
    // 0.7 of a full turn is 252 degrees, so the cut edge is slanted rather than along an axis.
    radial->SetFillAmount(0.7f);
    Image* vertical = image("filled-vertical", 88, 80, 64, 40);
    vertical->SetSprite(checkerSprite);
    vertical->SetType(Image::Type::Filled);
    vertical->SetFillMethod(Image::FillMethod::Vertical);
    vertical->SetFillAmount(0.35f);
    auto* raw = Place("raw", *canvas, 8, 104, 72, 48).AddComponent<engine::RawImage>();
    raw->SetTexture(checker);
    // The rect is in fractions of the texture: half of 16 texels is 8, stretched to 72 units,
    // while the full height is stretched to 48.
    raw->SetUvRect({0, 0, 0.5f, 1}); // the left half

    EXPECT_TRUE(MatchesGolden(Draw(), "engine/render/golden/image-types.png"));
}

TEST_F(GoldenUi, NineSlicedButtonKeepsItsCornersAtEverySize)
{
    auto buttonSprite =
        Sprite::Create("button", ButtonTexture(), {0, 0, 24, 24}, {0.5f, 0.5f}, SpriteBorder{8, 8, 8, 8});
    // Starts at the sprite's own size, then stretches it in width, in height and in both. With the
    // borders kept at 8, the middle grows from 8 to 184 units wide.
    const float sizes[][2] = {{24, 24}, {48, 24}, {120, 32}, {32, 72}, {200, 48}};
    const float places[][2] = {{8, 8}, {40, 8}, {96, 8}, {8, 40}, {24, 112}};
    // `sizes` and `places` are paired by index, so a new size needs a place of its own and a
    // higher count here.
    for (int i = 0; i < 5; ++i) {
        Image* face = Place("button", *canvas, places[i][0], places[i][1], sizes[i][0], sizes[i][1])
                          .AddComponent<Image>();
        face->SetSprite(buttonSprite);
        face->SetType(Image::Type::Sliced);
    }
    Image* hollow = Place("hollow", *canvas, 56, 48, 96, 48).AddComponent<Image>();
    hollow->SetSprite(buttonSprite);
    hollow->SetType(Image::Type::Sliced);
    // Only the border pieces are drawn, and the background shows through the 80 x 32 middle.
    hollow->SetFillCenter(false);

    EXPECT_TRUE(MatchesGolden(Draw(), "engine/render/golden/sliced-button.png"));
}

TEST_F(GoldenUi, MaskedScrollViewClipsItsRowsToTheViewport)
{
    auto checkerSprite = Sprite::WholeTexture("checker", Checker(2));
    auto& frame = Place("frame", *canvas, 20, 16, 200, 128);
    frame.AddComponent<Image>()->SetColor(Color{0.3f, 0.3f, 0.35f, 1});
    // Inset by 8 on each side of the frame: 200 - 16 and 128 - 16.
    auto& viewport = Place("viewport", frame, 8, 8, 184, 112);
    viewport.AddComponent<engine::RectMask2D>();
    auto& content = Place("content", viewport, -14, -26, 240, 200); // scrolled up and to the left
    // With the content moved by -26, row 0 spans -22 to 6 and is cut at the top, row 4 spans 106
    // to 134 and is cut at 112, and row 5 starts at 138 and must not show. Sideways, the rows run
    // from -10 to 222, so both ends are cut, and so are the icons at the left.
    for (int row = 0; row < 6; ++row) {
        auto& item = Place("row", content, 4, 4 + row * 32.0f, 232, 28);
        item.AddComponent<Image>()->SetColor(row % 2 ? Color{0.9f, 0.85f, 0.6f, 1}
                                                     : Color{0.6f, 0.8f, 0.9f, 1});
        Image* icon = Place("icon", item, 4, 2, 24, 24).AddComponent<Image>();
        icon->SetSprite(checkerSprite);
    }
    // Outside the viewport: drawn whole.
    Place("badge", *canvas, 200, 4, 32, 24).AddComponent<Image>()->SetColor(Color{0.9f, 0.2f, 0.2f, 1});

    const engine::Bitmap picture = Draw();
    EXPECT_TRUE(MatchesGolden(picture, "engine/render/golden/masked-scroll-view.png"));
}

// The same kind of list in a scroll rect, scrolled to 40 % from the top by its position.
TEST_F(GoldenUi, ScrollRectShowsThePartOfItsContentItIsScrolledTo)
{
    auto& view = Place("view", *canvas, 20, 16, 200, 128);
    view.AddComponent<Image>()->SetColor(Color{0.3f, 0.3f, 0.35f, 1});
    auto& viewport = Place("viewport", view, 8, 8, 184, 112);
    viewport.AddComponent<engine::RectMask2D>();
    // Eight rows of 32 make 256 units of content for a viewport of 112, which leaves 144 to scroll
    // through.
    auto& content = Place("content", viewport, 0, 0, 184, 8 * 32.0f);
    for (int row = 0; row < 8; ++row) {
        auto& item = Place("row", content, 4, 4 + row * 32.0f, 176, 28);
        // The colour changes with each row and stays within 0 to 1 up to row 7 (red 0.39, blue
        // 0.86), so a list that is off by a whole row differs from the golden image.
        item.AddComponent<Image>()->SetColor(Color{0.95f - row * 0.08f, 0.7f, 0.3f + row * 0.08f, 1});
        auto* label = Place("label", item, 8, 0, 160, 28).AddComponent<engine::Text>();
        label->SetFontSize(16);
        label->SetAlignment(engine::TextAnchor::MiddleLeft);
        label->SetText("\u7b2c " + std::to_string(row + 1) + " \u684c");
        label->SetColor(Color{0.1f, 0.1f, 0.1f, 1});
    }
    auto* scroll = view.AddComponent<engine::ScrollRect>();
    scroll->content = engine::Handle<engine::RectTransform>(&Rect(content));
    scroll->viewport = engine::Handle<engine::RectTransform>(&Rect(viewport));
    scroll->horizontal = false;
    scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    // This picture is dropped. The pass lets the scroll rect go through a frame with its content
    // and viewport before a position is set on it.
    Draw();
    // 0.6 from the bottom is 0.4 from the top, an offset of 0.4 * 144 = 57.6. The viewport then
    // shows 57.6 to 169.6, which cuts the second row at the top and the sixth at the bottom.
    scroll->SetVerticalNormalizedPosition(0.6f); // 1 is the top

    // Looser limits than the default, as the scene holds text: a channel may be off by 8, and 40
    // pixels by more.
    EXPECT_TRUE(MatchesGolden(Draw(), "engine/render/golden/scroll-rect.png", {8, 40}));
}

// A vertical two-colour gradient over the mesh, as the UI's gradient effects make one.
class VerticalGradient : public engine::BaseMeshEffect {
  public:
    Color32 top{255, 255, 255, 255}, bottom{0, 0, 0, 255};
    // Works in two passes: the first finds the lowest and highest vertex, the second tints each
    // vertex by its height between them. On a sliced face 80 units high with borders of 8, the
    // vertices get 0, 0.1, 0.9 and 1.
    void ModifyMesh(engine::VertexHelper& vh) override
    {
        // The next line reads the first vertex, so an empty mesh has to leave here.
        if (vh.currentVertCount() == 0) return;
        float low = vh.Vertices()[0].position.y, high = low;
        for (const auto& v : vh.Vertices()) {
            low = std::min(low, v.position.y);
            high = std::max(high, v.position.y);
        }
        for (int i = 0; i < vh.currentVertCount(); ++i) {
            engine::UIVertex v;
            vh.PopulateUIVertex(v, i);
            // 0 is the bottom, since y points up. A mesh without height takes the bottom colour
            // instead of dividing by zero.
            const float t = high > low ? (v.position.y - low) / (high - low) : 0;
            const Color mixed = Color::Lerp(Color{bottom.r / 255.f, bottom.g / 255.f, bottom.b / 255.f, 1},
                                            Color{top.r / 255.f, top.g / 255.f, top.b / 255.f, 1}, t);
            const Color32 c = mixed.ToColor32();
            // Multiplies instead of replacing, so the graphic's own colour still counts: 255
            // leaves a channel as it is, and 200 by 128 gives 100. Alpha is kept from the vertex,
            // so the gradient cannot change transparency.
            v.color = {static_cast<std::uint8_t>(v.color.r * c.r / 255),
                       static_cast<std::uint8_t>(v.color.g * c.g / 255),
                       static_cast<std::uint8_t>(v.color.b * c.b / 255), v.color.a};
            // `v` is a copy, so without this call the new colour would be lost.
            vh.SetUIVertex(v, i);
        }
    }
};

TEST_F(GoldenUi, GradientMeshEffect)
{
    auto buttonSprite =
        Sprite::Create("button", ButtonTexture(), {0, 0, 24, 24}, {0.5f, 0.5f}, SpriteBorder{8, 8, 8, 8});
    auto& plain = Place("plain", *canvas, 16, 16, 96, 128);
    plain.AddComponent<Image>();
    auto* gradient = plain.AddComponent<VerticalGradient>();
    gradient->top = {250, 120, 30, 255};
    gradient->bottom = {40, 20, 160, 255};
    auto& sliced = Place("sliced", *canvas, 128, 40, 96, 80);
    Image* face = sliced.AddComponent<Image>();
    face->SetSprite(buttonSprite);
    face->SetType(Image::Type::Sliced);
    // Sets only the bottom; the top keeps its default white, which leaves the upper edge of the
    // button as it was.
    sliced.AddComponent<VerticalGradient>()->bottom = {60, 60, 200, 255};

    EXPECT_TRUE(MatchesGolden(Draw(), "engine/render/golden/gradient-effect.png"));
}

TEST_F(GoldenUi, NestedCanvasGroupsMultiplyTheirAlpha)
{
    auto checkerSprite = Sprite::WholeTexture("checker", Checker());
    // Covers the whole screen with a pattern, so that the transparency of everything above it can
    // be seen.
    Place("backdrop", *canvas, 0, 0, 240, 160).AddComponent<Image>()->SetSprite(checkerSprite);
    auto& outer = Place("outer", *canvas, 16, 16, 208, 128);
    outer.AddComponent<engine::CanvasGroup>()->SetAlpha(0.8f);
    outer.AddComponent<Image>()->SetColor(Color{0.1f, 0.3f, 0.8f, 1});
    auto& inner = Place("inner", outer, 16, 16, 176, 96);
    // Multiplied with the outer 0.8, this gives 0.4 for the inner panel and also for `innermost`,
    // which has no group of its own.
    inner.AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
    inner.AddComponent<Image>()->SetColor(Color{1, 0.9f, 0.2f, 1});
    auto& innermost = Place("innermost", inner, 16, 16, 64, 64);
    innermost.AddComponent<Image>()->SetColor(Color{0.1f, 0.9f, 0.3f, 1});
    auto& free = Place("ignores-parents", inner, 96, 16, 64, 64);
    auto* own = free.AddComponent<engine::CanvasGroup>();
    // Without this the panel would also come out at 0.4; cut off from its parents, it is drawn
    // with its own alpha of 1.
    own->SetIgnoreParentGroups(true);
    own->SetAlpha(1);
    free.AddComponent<Image>()->SetColor(Color{0.9f, 0.1f, 0.4f, 1});

    EXPECT_TRUE(MatchesGolden(Draw(), "engine/render/golden/canvas-groups.png"));
}

// Texts in the nine alignments and a wrapped paragraph in DejaVu Sans (the fixed test font), a
// rich-text line, and Chinese in the default font.
TEST_F(GoldenUi, TextsInEveryAlignment)
{
    // The font is read from the system's folder, so the machine that runs the test needs it at
    // this path.
    const auto dejavu = engine::Font::Decode(
        "DejaVuSans", engine::ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    // The order has to follow the values of `TextAnchor`, because the loop casts its index to that
    // type: 0 is upper left and 8 lower right.
    const char* names[] = {"UL", "UC", "UR", "ML", "MC", "MR", "LL", "LC", "LR"};
    for (int i = 0; i < 9; ++i) {
        // The remainder gives the column and the quotient the row: index 5 lands in column 2, row
        // 1, at (120, 34).
        auto& cell = Place("cell", *canvas, 4 + (i % 3) * 58.0f, 4 + (i / 3) * 30.0f, 56, 28);
        cell.AddComponent<Image>()->SetColor(Color{0.25f, 0.3f, 0.4f, 1});
        auto* text = Place("label", cell, 0, 0, 56, 28).AddComponent<engine::Text>();
        text->SetFont(dejavu);
        text->SetFontSize(11);
        text->SetAlignment(static_cast<engine::TextAnchor>(i));
        text->SetText(names[i]);
    }
    auto* paragraph = Place("paragraph", *canvas, 180, 4, 56, 88).AddComponent<engine::Text>();
    paragraph->SetFont(dejavu);
    paragraph->SetFontSize(10);
    paragraph->SetText("A wrapped line of text, long enough to fold.");
    paragraph->SetColor(Color{1, 0.9f, 0.6f, 1});
    auto* rich = Place("rich", *canvas, 4, 100, 232, 18).AddComponent<engine::Text>();
    rich->SetFont(dejavu);
    rich->SetFontSize(13);
    // The tags must turn into colour and not appear as text.
    rich->SetText("East <color=#ff4040>Red</color> dragon, <color=#40ff80>green</color> too");
    auto* chinese = Place("chinese", *canvas, 4, 124, 232, 32).AddComponent<engine::Text>();
    chinese->SetFontSize(22);
    chinese->SetAlignment(engine::TextAnchor::MiddleCenter);
    chinese->SetText("\u4e2d\u6587\u9ebb\u5c06 \u4e1c\u5357\u897f\u5317");

    EXPECT_TRUE(MatchesGolden(Draw(), "engine/render/golden/texts.png", {8, 40}));
}

// Turned UI: images, a sliced button with its label, a child carried round by its turned parent,
// a filled image, and a turned mask, which clips to the upright bounds of its turned rect.
TEST_F(GoldenUi, TurnedImagesTextsAndMasks)
{
    auto checkerSprite = Sprite::WholeTexture("checker", Checker());
    auto buttonSprite =
        Sprite::Create("button", ButtonTexture(), {0, 0, 24, 24}, {0.5f, 0.5f}, SpriteBorder{8, 8, 8, 8});
    // Centred on (x, top) from the screen's top-left, turned about its centre.
    auto turned = [&](const char* name, engine::GameObject& parent, float x, float top, float w, float h,
                      float degrees) -> engine::GameObject& {
        // Both anchors sit at the parent's top-left corner, and `top` is negated because y points
        // up. The pivot in the middle makes the turn go about the centre.
        auto& go = Make(name, parent, {{0, 1}, {0, 1}, {x, -top}, {w, h}, {0.5f, 0.5f}});
        Rect(go).SetLocalEulerAngles({0, 0, degrees});
        return go;
    };
    Place("upright", *canvas, 8, 8, 32, 32).AddComponent<Image>()->SetSprite(checkerSprite);
    turned("turned", *canvas, 76, 36, 40, 40, 30).AddComponent<Image>()->SetSprite(checkerSprite);

    auto& button = turned("button", *canvas, 160, 36, 96, 32, -15);
    Image* face = button.AddComponent<Image>();
    face->SetSprite(buttonSprite);
    face->SetType(Image::Type::Sliced);
    // Anchors from corner to corner with no extra size stretch the label over the button, and as
    // its child it turns along with it.
    auto* label = Make("label", button, {{0, 0}, {1, 1}, {0, 0}, {0, 0}}).AddComponent<engine::Text>();
    label->SetFont(engine::Font::Decode(
        "DejaVuSans", engine::ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")));
    label->SetFontSize(13);
    label->SetAlignment(engine::TextAnchor::MiddleCenter);
    label->SetText("Turned");
    label->SetColor(Color{0.1f, 0.1f, 0.1f, 1});

    // The arm points right; turned a quarter, its hand sits above it.
    auto& arm = turned("arm", *canvas, 30, 120, 40, 8, 90);
    arm.AddComponent<Image>()->SetColor(Color{0.9f, 0.9f, 0.9f, 1});
    // Anchored to the middle of the arm's right end and 8 further out, so its centre is 20 + 8 =
    // 28 units from the arm's. The quarter turn of the parent carries it to 28 above.
    Make("hand", arm, {{1, 0.5f}, {1, 0.5f}, {8, 0}, {16, 16}})
        .AddComponent<Image>()
        ->SetColor(Color{0.9f, 0.3f, 0.2f, 1});

    Image* radial = turned("radial", *canvas, 100, 116, 48, 48, 45).AddComponent<Image>();
    radial->SetSprite(checkerSprite);
    radial->SetType(Image::Type::Filled);
    radial->SetFillMethod(Image::FillMethod::Radial360);
    radial->SetFillAmount(0.7f);

    auto& window = turned("window", *canvas, 184, 112, 64, 40, 20);
    window.AddComponent<Image>()->SetColor(Color{0.3f, 0.3f, 0.35f, 1});
    window.AddComponent<engine::Mask>();
    // The upright bounds of a 64 x 40 window turned by 20 degrees are about 73.8 x 59.5. The
    // turned 56 x 56 child spans about 71.8 each way, so only its top and bottom corners are cut.
    Make("view", window, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {56, 56}})
        .AddComponent<Image>()
        ->SetSprite(checkerSprite);

    const engine::Bitmap picture = Draw();
    EXPECT_TRUE(MatchesGolden(picture, "engine/render/golden/turned-ui.png"));
    // The turned square's corner cut away, its middle drawn; the upright one whole.
    const Color32 background{24, 28, 36, 255};
    // 18 left of and above the centre (76, 36): an upright square of 40 would cover this pixel,
    // the one turned by 30 degrees does not.
    EXPECT_EQ(picture.At(58, 18), background);
    EXPECT_NE(picture.At(76, 36), background);
    EXPECT_NE(picture.At(9, 9), background);
    // The hand above the arm's centre, not to its right.
    const Color32 hand = picture.At(30, 120 - 28);
    // The colour of the hand is about 230 red and 76 green. The casts make the message print
    // numbers, where bytes would come out as characters.
    EXPECT_TRUE(hand.r > 200 && hand.g < 100) << int(hand.r) << ", " << int(hand.g);
    // 28 to the right of the arm's centre, where the hand would be if it had not followed the
    // turn.
    EXPECT_EQ(picture.At(58, 120), background);
}

} // namespace
} // namespace tilehost::test
