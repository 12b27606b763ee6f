#include "engine/ui/UiFixture.h"
#include "engine/ui/canvas/CanvasGroup.h"
#include "engine/ui/canvas/CanvasScaler.h"
#include "engine/ui/canvas/Mask.h"
#include "engine/ui/canvas/MeshEffect.h"

namespace tilehost::engine::testing {
namespace {

using Mode = CanvasScaler::ScaleMode;
using Match = CanvasScaler::ScreenMatchMode;

// Screen-space bounds of one draw item.
struct Box {
    float x0, y0, x1, y1;
};
Box Bounds(const DrawItem& item)
{
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& v : item.vertices) {
        b.x0 = std::min(b.x0, v.position.x), b.x1 = std::max(b.x1, v.position.x);
        b.y0 = std::min(b.y0, v.position.y), b.y1 = std::max(b.y1, v.position.y);
    }
    return b;
}

class CanvasTest : public UiFixture {};

TEST_F(CanvasTest, ScalerFactorForEachMode)
{
    struct Case {
        Mode mode;
        Match match;
        float weight;
        int w, h;
        float expected;
    };
    const Case cases[] = {
        {Mode::ConstantPixelSize, Match::MatchWidthOrHeight, 0, 1600, 1200, 1.5f}, // scaleFactor 1.5
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0, 1600, 600, 2},   // width
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 1, 1600, 600, 1},   // height
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.5f, 1600, 600, std::sqrt(2.0f)},
        {Mode::ScaleWithScreenSize, Match::Expand, 0, 1600, 600, 1},
        {Mode::ScaleWithScreenSize, Match::Shrink, 0, 1600, 600, 2},
    };
    GameObject& go = MakeCanvas();
    auto* scaler = go.AddComponent<CanvasScaler>();
    scaler->scaleFactor = 1.5f;
    for (const auto& k : cases) {
        scaler->uiScaleMode = k.mode;
        scaler->screenMatchMode = k.match;
        scaler->matchWidthOrHeight = k.weight;
        EXPECT_NEAR(scaler->ComputeScaleFactor(k.w, k.h), k.expected, 1e-5f);
    }
    scaler->uiScaleMode = Mode::ScaleWithScreenSize;
    scaler->referenceResolution = {0, 600}; // refused: falls back to 1
    EXPECT_EQ(scaler->ComputeScaleFactor(1600, 600), 1.0f);
}

TEST_F(CanvasTest, RootCanvasFitsTheScreenAndItemsLandInScreenPixels)
{
    Screen::SetSize(1600, 1200);
    GameObject& canvas = MakeCanvas();
    auto* scaler = canvas.AddComponent<CanvasScaler>();
    scaler->uiScaleMode = Mode::ScaleWithScreenSize;
    // Anchored to the top-left corner, 10 units in, 100 x 50.
    GameObject& box = Make("box", canvas, {{0, 1}, {0, 1}, {10, -10}, {100, 50}, {0, 1}});
    box.AddComponent<Graphic>()->SetColor({1, 0, 0, 1});
    Frame();
    EXPECT_EQ(canvas.GetComponent<Canvas>()->ScaleFactor(), 2.0f);
    EXPECT_EQ(Rect(canvas).GetRect().Size(), (Vector2{800, 600}));
    ASSERT_EQ(Drawn().items.size(), 1u);
    const DrawItem& item = Drawn().items[0];
    const Box b = Bounds(item);
    EXPECT_FLOAT_EQ(b.x0, 20);
    EXPECT_FLOAT_EQ(b.y0, 20); // y down from the top
    EXPECT_FLOAT_EQ(b.x1, 220);
    EXPECT_FLOAT_EQ(b.y1, 120);
    EXPECT_EQ(item.vertices[0].color, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(item.indices.size(), 6u);
    EXPECT_EQ(item.texture, nullptr);
    EXPECT_FALSE(item.clip.has_value());
}

TEST_F(CanvasTest, OrderGroupsAndClips)
{
    GameObject& back = MakeCanvas("back");
    GameObject& front = MakeCanvas("front");
    front.GetComponent<Canvas>()->sortingOrder = 1;
    back.GetComponent<Canvas>()->sortingOrder = 0;
    front.GetTransform().SetAsFirstSibling(); // hierarchy first, but drawn last by its order
    Make("f", front, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10}}).AddComponent<Graphic>();

    // back: a 200 x 200 clipped panel at the centre with a nested mask of 100 x 100 inside it.
    GameObject& panel = Make("panel", back, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}});
    panel.AddComponent<RectMask2D>();
    panel.AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    GameObject& inner = Make("inner", panel, {{0.5f, 0.5f}, {0.5f, 0.5f}, {50, 0}, {100, 100}});
    inner.AddComponent<RectMask2D>();
    Make("a", inner, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 20}}).AddComponent<Graphic>();
    Make("gone", panel, {{0.5f, 0.5f}, {0.5f, 0.5f}, {500, 0}, {20, 20}}).AddComponent<Graphic>();
    // Not maskable: drawn outside the clip.
    Make("loose", panel, {{0.5f, 0.5f}, {0.5f, 0.5f}, {150, 0}, {20, 20}})
        .AddComponent<MaskableGraphic>()
        ->maskable = false;
    Frame();

    const auto& items = Drawn().items;
    ASSERT_EQ(items.size(), 3u); // "gone" is wholly outside its clip
    // "a" clipped to the intersection: panel x 300..500, inner x 400..500, y 250..350 (y down).
    ASSERT_TRUE(items[0].clip.has_value());
    EXPECT_EQ(*items[0].clip, (ClipRect{400, 250, 100, 100}));
    EXPECT_EQ(items[0].vertices[0].color.a, 128); // the group's alpha
    EXPECT_FALSE(items[1].clip.has_value());
    EXPECT_FLOAT_EQ(Bounds(items[1]).x0, 540);
    EXPECT_FALSE(items[2].clip.has_value()); // "f" on the front canvas
    EXPECT_FLOAT_EQ(Bounds(items[2]).x0, 395);

    // A mask that hides its own graphic still clips; a group of alpha 0 draws nothing.
    panel.GetComponent<CanvasGroup>()->SetAlpha(0);
    Frame();
    EXPECT_EQ(Drawn().items.size(), 1u);
}

// Recolours the mesh and counts its calls.
struct Recolour : BaseMeshEffect {
    int calls = 0;
    void ModifyMesh(VertexHelper& vh) override
    {
        ++calls;
        for (int i = 0; i < vh.currentVertCount(); ++i) {
            UIVertex v;
            vh.PopulateUIVertex(v, i);
            v.color = {0, 0, 255, 255};
            vh.SetUIVertex(v, i);
        }
    }
};

TEST_F(CanvasTest, MeshesAreRebuiltOnlyWhenDirty)
{
    GameObject& canvas = MakeCanvas();
    GameObject& panel = Make("panel", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}});
    auto* fill = Make("fill", panel, {{0, 0}, {1, 1}, {0, 0}, {0, 0}}).AddComponent<Graphic>();
    auto* dot = Make("dot", panel, {{0, 0}, {0, 0}, {5, 5}, {10, 10}}).AddComponent<Graphic>();
    Frame();
    EXPECT_EQ(fill->RebuildCount(), 1u);
    EXPECT_EQ(dot->RebuildCount(), 1u);

    Frame();
    Rect(panel).SetAnchoredPosition({30, 0}); // moving changes only where the mesh lands
    Frame();
    EXPECT_EQ(fill->RebuildCount(), 1u);
    EXPECT_FLOAT_EQ(Drawn().items[0].vertices[0].position.x, 330);

    Rect(panel).SetSizeDelta({300, 200}); // the stretched child follows, the fixed one does not
    Frame();
    EXPECT_EQ(fill->RebuildCount(), 2u);
    EXPECT_EQ(dot->RebuildCount(), 1u);

    dot->SetColor({0, 1, 0, 1});
    dot->SetColor({0, 1, 0, 1}); // marks once
    Frame();
    EXPECT_EQ(dot->RebuildCount(), 2u);

    auto* effect = dot->GetGameObject().AddComponent<Recolour>();
    Frame();
    EXPECT_EQ(effect->calls, 1);
    EXPECT_EQ(Drawn().items[1].vertices[0].color, (Color32{0, 0, 255, 255}));
    effect->SetEnabled(false);
    Frame();
    EXPECT_EQ(effect->calls, 1);
    EXPECT_EQ(Drawn().items[1].vertices[0].color, (Color32{0, 255, 0, 255}));

    auto additive = std::make_shared<Material>();
    additive->blend = BlendMode::Additive;
    const auto rebuilds = dot->RebuildCount();
    dot->SetMaterial(additive); // no mesh rebuild, but a new draw list
    Frame();
    EXPECT_EQ(dot->RebuildCount(), rebuilds);
    EXPECT_EQ(Drawn().items[1].blend, BlendMode::Additive);
}

TEST_F(CanvasTest, CrossFadeRunsOnTheVirtualClock)
{
    GameObject& canvas = MakeCanvas();
    auto* g = Make("g", canvas).AddComponent<Graphic>();
    Frame();
    g->CrossFadeColor({0, 0, 0, 1}, 0.5f, true, true);
    Frame(0.25);
    EXPECT_NEAR(g->Tint().r, 0.5f, 1e-4f);
    EXPECT_EQ(Drawn().items[0].vertices[0].color.r, 128);
    Frame(0.25);
    Frame(0.25);
    EXPECT_EQ(g->Tint(), (Color{0, 0, 0, 1}));
    EXPECT_EQ(g->RebuildCount(), 1u); // tints never rebuild the mesh
}

} // namespace
} // namespace tilehost::engine::testing
