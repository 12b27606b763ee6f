// Gradients on an image's mesh, as numbers and drawn: vertical, diagonal, degenerate quads.
#include "../common/UiScriptFixture.h"

#include "engine/render/GoldenImage.h"
#include "engine/ui/graphics/Image.h"
#include "host/ui/effects/Gradient.h"

namespace tilehost::test {
namespace {

using engine::Color32;

// Reads vertex colours from the mesh of a real image, and for odd vertex lists calls the effects
// directly. A final drawn frame is compared with a stored picture.
class GradientTest : public UiScriptFixture {
  protected:
    // An image of w x h with its pivot at the bottom-left and the effect `kind` on it.
    const engine::UIMesh& MeshOf(const std::string& kind, int w, int h, const std::string& colours = {})
    {
        // The pivot at (0, 0) makes positions run from 0 to w and 0 to h, so a test can name
        // corners by plain numbers. The colours are set after the effect exists, and `img` and
        // `effect` stay as globals for later scripts.
        Run("img = ui('img', canvas, 0, 0, " + std::to_string(w) + ", " + std::to_string(h) + ")\n" +
            "img.transform.pivot = E.Vector2(0, 0)\n"
            "img:AddComponent('UI.Image')\n"
            "effect = img:AddComponent('Components." +
            kind + "')\n" + colours);
        // The mesh is read only after a frame has passed, so that it includes the effect and its
        // colours.
        Frames(1);
        return Env().Evaluate<engine::Image*>("return img:GetComponent('UI.Image')")->Mesh();
    }
    static Color32 ColourAt(const engine::UIMesh& mesh, float x, float y)
    {
        // Exact comparison works because the corners are whole numbers. Two corners of a quad
        // occur twice in a triangle list, and the first match is returned.
        for (const auto& v : mesh.vertices)
            if (v.position.x == x && v.position.y == y) return v.color;
        // The failure is recorded but the test goes on, so a colour still has to be returned.
        ADD_FAILURE() << "no vertex at " << x << ", " << y;
        return {};
    }
};

TEST_F(GradientTest, AVerticalGradientRunsFromBlackAtTheBottomToWhiteAtTheTop)
{
    // No colours are set, so black and white are the effect's defaults.
    const auto& mesh = MeshOf("Gradient", 50, 100);
    ASSERT_EQ(mesh.vertices.size(), 6u); // one quad as a triangle list
    EXPECT_EQ(ColourAt(mesh, 0, 0), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(ColourAt(mesh, 50, 0), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(ColourAt(mesh, 0, 100), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(ColourAt(mesh, 50, 100), (Color32{255, 255, 255, 255}));
}

TEST_F(GradientTest, ADiagonalGradientRunsFromTheTopLeftByDistance)
{
    // 300 x 400: diagonal 500, so the top-right corner has t = 0.6 and the bottom-left t = 0.8
    // (alpha 0.5 is kept as 128).
    const auto& mesh =
        MeshOf("Gradient2", 300, 400,
               "effect.topColor = E.Color(1, 0, 0, 1) effect.bottomColor = E.Color(0, 0, 1, 0.5)");
    EXPECT_EQ(ColourAt(mesh, 0, 400), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(ColourAt(mesh, 300, 0), (Color32{0, 0, 255, 128}));
    // Red is 255 x 0.4 = 102 and blue 255 x 0.6 = 153. Alpha is 255 - 127 x 0.6 = 178.8, and the
    // fraction is dropped: 178.
    EXPECT_EQ(ColourAt(mesh, 300, 400), (Color32{102, 0, 153, 178}));
    // With t = 0.8, alpha is 255 - 127 x 0.8 = 153.4, kept as 153.
    EXPECT_EQ(ColourAt(mesh, 0, 0), (Color32{51, 0, 204, 153}));
}

TEST_F(GradientTest, DegenerateQuadsAndShortListsKeepTheirColoursOrUseWhatTheyHave)
{
    // Called only to create the image and the effect. The mesh it returns is not used.
    MeshOf("Gradient", 10, 10);
    auto* vertical = Env().Evaluate<host::Gradient*>("return effect");
    Run("effect2 = img:AddComponent('Components.Gradient2')");
    auto* diagonal = Env().Evaluate<host::Gradient2*>("return effect2");
    const Color32 grey{9, 9, 9, 9};
    // Six vertices in the order of a triangle list, starting at the bottom. The second argument is
    // the x they share, not an extent, so quad(0, 5) and quad(0, 0) are both single points.
    const auto quad = [&](float height, float width) {
        std::vector<engine::UIVertex> v;
        for (float y : {0.0f, height, height, height, 0.0f, 0.0f})
            v.push_back({{width, y, 0}, grey, {0, 0}});
        return v;
    };
    // With zero height there is no span to divide by, so the colours must stay as they are.
    auto flat = quad(0, 5);
    vertical->ModifyVertices(flat);
    for (const auto& v : flat)
        EXPECT_EQ(v.color, grey);
    // The diagonal gradient divides by a distance, which is zero here.
    auto point = quad(0, 0);
    diagonal->ModifyVertices(point);
    for (const auto& v : point)
        EXPECT_EQ(v.color, grey);
    // Eight vertices: a full quad, then two of the next group coloured by their own extent.
    auto eight = quad(10, 0);
    // Vertices are coloured in groups of six. These two form a short group from y = 0 to y = 4, so
    // the upper one is its top and turns white. Measured against the first quad's height of 10, it
    // would be a dark grey at 0.4.
    eight.push_back({{0, 0, 0}, grey, {0, 0}});
    eight.push_back({{0, 4, 0}, grey, {0, 0}});
    vertical->ModifyVertices(eight);
    EXPECT_EQ(eight[1].color, (Color32{255, 255, 255, 255}));
    EXPECT_EQ(eight[6].color, (Color32{0, 0, 0, 255}));
    EXPECT_EQ(eight[7].color, (Color32{255, 255, 255, 255}));
    // A disabled effect changes nothing.
    Run("effect.enabled = false");
    auto again = quad(10, 0);
    vertical->ModifyVertices(again);
    // Vertex 1 lies at the top and would be white if the effect had run.
    EXPECT_EQ(again[1].color, grey);
}

TEST_F(GradientTest, GoldenGradientsOnTwoPanels)
{
    // Each panel is 300 x 400 and its centre lies 180 from the middle. They span 70 to 370 and 430
    // to 730 across the 800 pixels, so they don't overlap.
    Run(R"(
        local a = ui('vertical', canvas, -180, 0, 300, 400)
        a:AddComponent('UI.Image')
        local g = a:AddComponent('Components.Gradient')
        g.topColor = E.Color(1, 0.8, 0.2, 1) g.bottomColor = E.Color(0.6, 0.1, 0.3, 1)
        local b = ui('diagonal', canvas, 180, 0, 300, 400)
        b:AddComponent('UI.Image')
        local g2 = b:AddComponent('Components.Gradient2')
        g2.topColor = E.Color(0.2, 0.9, 0.9, 1) g2.bottomColor = E.Color(0.1, 0.1, 0.5, 1)
    )");
    Frames(1);
    EXPECT_TRUE(MatchesGolden(DrawFrame(), "host/ui/effects/golden/gradients.png", {2, 40}));
}

} // namespace
} // namespace tilehost::test
