// The tutorial mask and the pass-through overlay from Lua, driven by scripted clicks: touches in
// and out of the hole, the hole following its target, the strips as numbers, an overlay above
// two buttons, and two stacked overlays.
#include "../common/UiScriptFixture.h"

#include "engine/render/GoldenImage.h"
#include "host/ui/guide/GuideHighlightMask.h"

namespace tilehost::test {
namespace {

class GuideTest : public UiScriptFixture {
  protected:
    GuideTest()
    {
        // Two buttons at the centre, one above the other in drawing order, then the mask over the
        // whole canvas with its hole around the upper button (100 x 40 at the centre).
        Run(R"(
            L = Host.KSV.UIEventListener
            seen = {}
            function note(text) table.insert(seen, text) end
            function button(name, x, y)
                local go = ui(name, canvas, x, y, 100, 40)
                go:AddComponent('UI.Image').color = E.Color(0.2, 0.6, 0.9, 1)
                L.Get(go).onClick = function(g) note(g.name) end
                return go
            end
            lower = button('lower', 0, 0)
            upper = button('upper', 0, 0)
            maskGo = ui('mask', canvas, 0, 0, 800, 600)
            mask = maskGo:AddComponent('Components.GuideHighlightMask')
            mask.color = E.Color(0, 0, 0, 0.75)
        )");
        maskComponent = Env().Evaluate<host::GuideHighlightMask*>("return mask");
    }
    std::string Seen() { return Eval("table.concat(seen, ',')"); }
    std::vector<float> Corners(int from, int count)
    {
        std::vector<float> xy;
        const auto& vertices = maskComponent->Mesh().vertices;
        for (int i = from; i < from + count && i < static_cast<int>(vertices.size()); ++i) {
            xy.push_back(vertices[static_cast<std::size_t>(i)].position.x);
            xy.push_back(vertices[static_cast<std::size_t>(i)].position.y);
        }
        return xy;
    }
    host::GuideHighlightMask* maskComponent = nullptr;
};

TEST_F(GuideTest, TouchesInTheHolePassThroughAndReportTouchesElsewhereStop)
{
    Run("mask.arrow = upper.transform hits = 0 mask:OnClickCallback(function() hits = hits + 1 end)");
    Frames(1);
    Play(ClickAt(0, 400, 300), 3);
    EXPECT_EQ(Seen(), "upper");
    EXPECT_GT(std::stoi(Eval("hits")), 0);
    Run("hits = 0 seen = {}");
    Play(ClickAt(0, 100, 100) + ClickAt(1, 455, 300), 4); // outside, and just right of the target
    EXPECT_EQ(Seen(), "");
    EXPECT_EQ(Eval("hits"), "0");
    // Cleared callback: the touch still passes, silently.
    Run("mask:OnClickCallback(nil)");
    Play(ClickAt(0, 400, 300), 3);
    EXPECT_EQ(Seen(), "upper");
    EXPECT_EQ(Eval("hits"), "0");
}

TEST_F(GuideTest, WithoutATargetTheMaskDrawsNothingAndLetsEveryTouchThrough)
{
    Frames(1);
    EXPECT_TRUE(maskComponent->Mesh().vertices.empty());
    Play(ClickAt(0, 400, 300), 3);
    EXPECT_EQ(Seen(), "upper");
}

TEST_F(GuideTest, TheStripsLeaveTheHoleUncoveredFromUnclampedCoordinates)
{
    // The target reaches past the mask's right edge; a child sticks out above it.
    Run(R"(
        upper.transform.anchoredPosition = E.Vector2(380, 0)
        local flag = ui('flag', upper, 0, 30, 20, 20)
        mask.arrow = upper.transform
    )");
    Frames(1);
    ASSERT_EQ(maskComponent->Mesh().vertices.size(), 16u);
    ASSERT_EQ(maskComponent->Mesh().indices.size(), 24u);
    // Hole: x 330..430, y -20..40 (the flag's top); mask: -400..400, -300..300.
    EXPECT_EQ(Corners(0, 4), (std::vector<float>{-400, -300, -400, 300, 330, 300, 330, -300}));
    EXPECT_EQ(Corners(4, 4), (std::vector<float>{330, 40, 330, 300, 430, 300, 430, 40}));
    EXPECT_EQ(Corners(8, 4), (std::vector<float>{430, -300, 430, 300, 400, 300, 400, -300}));
    EXPECT_EQ(Corners(12, 4), (std::vector<float>{330, -300, 330, -20, 430, -20, 430, -300}));
    // The flag is inside the hole but not the target's own rect: a touch there stops.
    Play(ClickAt(0, 780, 265), 3);
    EXPECT_EQ(Seen(), "");
}

TEST_F(GuideTest, TheHoleFollowsItsTargetButNotItsTargetsParent)
{
    Run(R"(
        holder = ui('holder', canvas, 0, 0, 10, 10)
        target = ui('target', holder, 0, 0, 50, 50)
        mask.arrow = target.transform
    )");
    Frames(1);
    EXPECT_EQ(Corners(0, 4)[4], -25);
    Run("target.transform.anchoredPosition = E.Vector2(100, 0)");
    Frames(1);
    EXPECT_EQ(Corners(0, 4)[4], 75);
    EXPECT_EQ(Eval("mask.center.x"), "100.0");
    Run("holder.transform.anchoredPosition = E.Vector2(50, 0)");
    Frames(1);
    EXPECT_EQ(Corners(0, 4)[4], 75); // stays until something else dirties the mask
    Run("mask.color = E.Color(0, 0, 0, 0.5)");
    Frames(1);
    EXPECT_EQ(Corners(0, 4)[4], 125);
}

TEST_F(GuideTest, AClickOnAPassThroughOverlayReachesBothButtonsBelow)
{
    Run(R"(
        overlay = ui('overlay', canvas, 0, 0, 800, 600)
        overlay:AddComponent('UI.Image').color = E.Color(1, 1, 1, 0.1)
        overlay:AddComponent('Components.GuidePostEvent')
        maskGo:SetActive(false)
    )");
    Frames(1);
    Play(ClickAt(0, 400, 300), 3);
    EXPECT_EQ(Seen(), "upper,lower");
    EXPECT_TRUE(Logged("OnPointerClick"));
    // A second overlay carrying it on top: no overlay forwards to the other; each button once.
    Run(R"(
        seen = {}
        top = ui('top', canvas, 0, 0, 800, 600)
        top:AddComponent('UI.Image').color = E.Color(1, 1, 1, 0.1)
        top:AddComponent('Components.GuidePostEvent')
    )");
    Frames(1);
    Play(ClickAt(0, 400, 300), 3);
    EXPECT_EQ(Seen(), "upper,lower");
}

TEST_F(GuideTest, GoldenMaskAroundAButtonWithALabel)
{
    Run(R"(
        local label = ui('badge', upper, 60, 30, 40, 24)
        label:AddComponent('UI.Image').color = E.Color(0.95, 0.75, 0.3, 1)
        local backdrop = ui('backdrop', canvas, -200, 100, 200, 120)
        backdrop:AddComponent('UI.Image').color = E.Color(0.8, 0.2, 0.3, 1)
        backdrop.transform:SetSiblingIndex(0)
        mask.arrow = upper.transform
    )");
    Frames(1);
    EXPECT_TRUE(MatchesGolden(DrawFrame(), "host/ui/guide/golden/highlight-mask.png", {2, 20}));
}

} // namespace
} // namespace tilehost::test
