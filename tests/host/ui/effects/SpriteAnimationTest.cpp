// Flip-book animations from Lua on the virtual clock: frames stepped at their rate (one step per
// engine frame at most), looping both ways, a list replaced while playing, playing again after a
// finished run, and the scene-set animation that starts by itself and sizes its image.
#include "../common/UiScriptFixture.h"

#include "engine/render/Bitmap.h"

#include <fstream>

namespace tilehost::test {
namespace {

class SpriteAnimationTest : public UiScriptFixture {
  protected:
    SpriteAnimationTest()
    {
        // Ten sprites f0..f9 of widths 10, 20, ... 100 cut from one sheet.
        const auto dir = engine->GetResources()->Root() / "fx";
        std::filesystem::create_directories(dir);
        engine::WritePng(dir / "frames.png", engine::Bitmap(550, 10, {255, 255, 255, 255}));
        std::string sheet = R"({"sprites": [)";
        for (int i = 0, x = 0; i < 10; x += 10 * (i + 1), ++i)
            sheet += (i ? "," : "") + std::string(R"({"name": "f)") + std::to_string(i) + R"(", "rect": [)" +
                     std::to_string(x) + ", 0, " + std::to_string(10 * (i + 1)) + ", 10]}";
        std::ofstream(dir / "frames.json") << sheet << "]}";
        Run(R"(
            holder = ui('holder', canvas)
            atlas = holder:AddComponent('Components.AtlasAsset')
            atlas:LoadSpriteSheet('fx/frames')
            function frames(n)
                local list = {}
                for i = 1, n do list[i] = atlas.sprites[i] end
                return list
            end
            go = ui('anim', canvas, 0, 0, 5, 5)
            image = go:AddComponent('UI.Image')
            function shown() return image.sprite and image.sprite.name or 'none' end
        )");
    }
    // The sprite shown after each of `count` frames of `dt` seconds.
    std::string Run(int count, double dt)
    {
        std::string shown;
        for (int i = 0; i < count; ++i) {
            Step(1, dt);
            shown += (i ? "," : "") + Eval("shown()");
        }
        return shown;
    }
    using UiScriptFixture::Run;
};

TEST_F(SpriteAnimationTest, FramesStepAtTheirRateAndWrapOrStopAtTheEnds)
{
    struct Case {
        const char* setup;
        const char* expected; // after each of eight frames of 0.05 s (the rate is 15: every 2nd)
    };
    const Case cases[] = {
        {"anim.isLoop = false anim:Play()", "f0,f1,f1,f2,f2,f2,f2,f2"},
        {"anim.isLoop = true anim:Play()", "f0,f1,f1,f2,f2,f0,f0,f1"},
        {"anim.isLoop = true anim:Stop() anim:PlayReverse()", "f0,f2,f2,f1,f1,f0,f0,f2"},
    };
    for (const auto& c : cases) {
        Run(std::string("if anim then E.Object.DestroyImmediate(anim) end "
                        "anim = go:AddComponent('Components.SpriteAnimation') anim:Init(frames(3)) ") +
            c.setup);
        EXPECT_EQ(Eval("shown()"), "f0") << c.setup; // shown at once
        EXPECT_EQ(Run(8, 0.05), c.expected) << c.setup;
    }
    EXPECT_EQ(Eval("anim.isPlaying"), "true");
    // A frame much longer than the interval advances one frame only.
    EXPECT_EQ(Run(2, 1.0), "f1,f0");
    Run("anim:Pause()");
    EXPECT_EQ(Run(3, 0.05), "f0,f0,f0");
    Run("anim:Resume()");
    EXPECT_EQ(Run(1, 0.1), "f2");
}

TEST_F(SpriteAnimationTest, ANewListWhilePlayingAndPlayingAgainAfterTheEndStayInRange)
{
    Run("anim = go:AddComponent('Components.SpriteAnimation') anim:Init(frames(10)) anim:Play()");
    EXPECT_EQ(Run(4, 0.1), "f1,f2,f3,f4");
    Run("anim:Init(frames(3))"); // still playing, with three frames from the first
    EXPECT_EQ(Run(4, 0.1), "f1,f2,f2,f2");
    EXPECT_EQ(Eval("anim.isPlaying"), "false");
    Run("anim:Play()"); // the finished run left the index past the end: the last frame first
    EXPECT_EQ(Eval("shown()"), "f2");
    Run("anim:PlayReverse()");
    EXPECT_EQ(Run(3, 0.1), "f1,f0,f0");
    // Without a list nothing plays and nothing is shown.
    Run("bare = ui('bare', canvas):AddComponent('UI.Image') plain = "
        "bare.gameObject:AddComponent('Components.SpriteAnimation') plain:Play()");
    EXPECT_EQ(Eval("plain.isPlaying"), "false");
}

TEST_F(SpriteAnimationTest, SnappingSizesTheImageToEachSprite)
{
    Run("anim = go:AddComponent('Components.SpriteAnimation') anim.isSnap = true anim:Init(frames(3)) "
        "anim:Play()");
    EXPECT_EQ(Eval("go.transform.sizeDelta.x"), "10.0");
    Run(2, 0.1);
    EXPECT_EQ(Eval("go.transform.sizeDelta.x"), "30.0");
}

TEST_F(SpriteAnimationTest, TheSceneSetAnimationStartsByItselfAndRewinds)
{
    Run(R"(
        go:SetActive(false)
        ui_anim = go:AddComponent('Components.UISpriteAnimation')
        ui_anim.SpriteFrames = frames(3)
        ui_anim.FPS = 10
        ui_anim.AutoPlay = true
        go:SetActive(true)
    )");
    EXPECT_EQ(Eval("ui_anim.FrameCount"), "3");
    EXPECT_EQ(Eval("shown()"), "none"); // starting shows nothing at once
    // Started in the first frame, stepped in it too: f1, always at the sprite's size.
    EXPECT_EQ(Run(4, 0.15), "f1,f2,f2,f2");
    EXPECT_EQ(Eval("go.transform.sizeDelta.x"), "30.0");
    EXPECT_EQ(Eval("ui_anim.IsPlaying"), "false");
    Run("ui_anim.Loop = true ui_anim:Rewind()");
    EXPECT_EQ(Eval("shown()"), "f0");
    EXPECT_EQ(Run(3, 0.15), "f1,f2,f0");
    Run("ui_anim:Stop()");
    EXPECT_EQ(Run(2, 0.15), "f0,f0");
    Run("ui_anim.SpriteFrames = {} ui_anim:Play()"); // no frames: nothing happens
    EXPECT_EQ(Run(2, 0.15), "f0,f0");
}

TEST_F(SpriteAnimationTest, SpriteListsComeFromTheScene)
{
    WriteScene("Frames",
               R"({"objects": [{"name": "Canvas", "components": [{"type": "UI.Canvas"}], "children": [
        {"name": "anim", "components": [{"type": "UI.Image"},
            {"type": "Components.UISpriteAnimation", "fields": {"FPS": 10, "AutoPlay": true, "SpriteFrames": [
                {"asset": "fx/frames/f3", "kind": "Sprite"}, {"asset": "fx/frames/f4", "kind": "Sprite"}]}},
            {"type": "Components.AtlasAsset", "fields": {"spriteList": [
                {"asset": "fx/frames/f5", "kind": "Sprite"}, {"asset": "fx/missing", "kind": "Sprite"}]}}]}]}]})");
    engine->GetWorld().LoadScene("Frames");
    Frames(1);
    Run(R"(
        go = Host.Engine.GameObject.Find('Canvas').transform:Find('anim').gameObject
        image = go:GetComponent('UI.Image')
        anim = go:GetComponent('Components.UISpriteAnimation')
        scene_atlas = go:GetComponent('Components.AtlasAsset')
    )");
    EXPECT_EQ(Eval("anim.FrameCount"), "2");
    EXPECT_EQ(Eval("anim.SpriteFrames[2].name"), "f4");
    EXPECT_EQ(Eval("scene_atlas:GetSpriteByName('f5') ~= nil"), "true");
    EXPECT_TRUE(Logged("no Sprite asset 'fx/missing'"));
    EXPECT_EQ(Run(2, 0.15), "f4,f4");
}

} // namespace
} // namespace tilehost::test
