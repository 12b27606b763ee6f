// The engine's frames drawn: headless only the frames asked for, screenshots written as PNGs that
// read back as drawn, the plan's flags parsed.
#include "engine/render/FrameDrawer.h"

#include "../assets/TempDir.h"
#include "QuadScene.h"
#include "engine/core/Error.h"
#include "engine/frame/Engine.h"

#include <gtest/gtest.h>

namespace tilehost::engine {
namespace {

TEST(ScreenshotPlan, ParsesFramesAndEveryNth)
{
    ScreenshotPlan plan;
    EXPECT_TRUE(plan.IsEmpty());
    plan.AddFrame("3:shots/a.png");
    // A frame may have several files; they are kept in the order they were added.
    plan.AddFrame("3:b.png");
    plan.SetEvery(4, "every");
    EXPECT_FALSE(plan.Wants(1));
    EXPECT_TRUE(plan.Wants(3));
    // 8 is a multiple of 4, while 1 and 5 are not and have no file of their own either.
    EXPECT_TRUE(plan.Wants(8));
    EXPECT_EQ(plan.FilesFor(3), (std::vector<std::filesystem::path>{"shots/a.png", "b.png"}));
    // The frame number is padded to six digits, which keeps the files in frame order when sorted
    // by name.
    EXPECT_EQ(plan.FilesFor(8), (std::vector<std::filesystem::path>{"every/frame-000008.png"}));
    EXPECT_TRUE(plan.FilesFor(5).empty());

    // Covers a missing colon, an empty file, an empty number, numbers below 1, and text that is no
    // number or only starts as one ("2x").
    for (const char* bad : {"", "3", "3:", ":a.png", "0:a.png", "-1:a.png", "x:a.png", "2x:a.png"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(plan.AddFrame(std::string(bad)), Error);
    }
    EXPECT_THROW(plan.SetEvery(0, "d"), Error);
    EXPECT_THROW(plan.SetEvery(2, ""), Error);
}

TEST(FrameDrawer, HeadlessDrawsOnlyTheFramesAskedForAndWritesThem)
{
    test::TempDir dir;
    Engine engine;
    test::QuadScene scene;
    scene.Add(2, 2, 4, 4, {255, 0, 0, 255});
    FrameDrawerSettings settings;
    settings.screenshots.AddFrame(2, dir.Path() / "two.png");
    settings.screenshots.SetEvery(3, dir.Path() / "every");
    // The drawer gets the scene through a function that returns a pointer, so `scene` must outlive
    // it. It does, being declared first.
    FrameDrawer drawer(
        engine, Renderer::CreateHeadless(8, 8), [&] { return &scene.list; }, settings);

    std::vector<std::int64_t> drawn;
    // Order matters: the step starts the frame, the question about drawing refers to that frame,
    // and `FinishFrame` closes it and writes its files.
    for (int frame = 1; frame <= 6; ++frame) {
        engine.Step(1.0 / 60);
        if (drawer.IsDrawingThisFrame()) drawn.push_back(frame);
        drawer.FinishFrame();
    }
    // Frame 2 comes from the single request, 3 and 6 from the repeated one. Frames 1, 4 and 5 are
    // stepped but not drawn.
    EXPECT_EQ(drawn, (std::vector<std::int64_t>{2, 3, 6}));
    EXPECT_EQ(drawer.DrawnFrames(), 3);
    // One quad is one draw call and two triangles, so three drawn frames give 3 and 6.
    EXPECT_EQ(drawer.TotalDrawCalls(), 3);
    EXPECT_EQ(drawer.TotalTriangles(), 6);

    const Bitmap two = ReadPng(dir.Path() / "two.png");
    ASSERT_EQ(two.width, 8);
    // The quad covers pixels 2 to 5 both ways: (3, 3) lies inside it, and (7, 7) shows the black
    // background.
    EXPECT_EQ(two.At(3, 3), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(two.At(7, 7), (Color32{0, 0, 0, 255}));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "every" / "frame-000003.png"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "every" / "frame-000006.png"));
}

TEST(FrameDrawer, DrawsEveryFrameWhenToldAndAnEmptyFrameWithoutAList)
{
    Engine engine;
    FrameDrawerSettings settings;
    // No screenshot is asked for, so this flag alone makes the frames count as drawn.
    settings.drawEveryFrame = true;
    settings.background = {10, 20, 30, 255};
    FrameDrawer drawer(engine, Renderer::CreateHeadless(4, 4), nullptr, settings);
    for (int i = 0; i < 3; ++i) {
        engine.Step(0.1);
        drawer.FinishFrame();
    }
    EXPECT_EQ(drawer.DrawnFrames(), 3);
    // With no list to draw, the frame is still cleared to the background colour.
    EXPECT_EQ(drawer.GetRenderer().ReadPixels().At(1, 1), (Color32{10, 20, 30, 255}));
}

TEST(FrameDrawer, AScreenshotThatCannotBeWrittenSaysWhere)
{
    test::TempDir dir;
    // A file cannot be opened for writing where a folder has the same name, so the write fails on
    // purpose.
    std::filesystem::create_directories(dir.Path() / "taken.png"); // a folder in the way
    Engine engine;
    FrameDrawerSettings settings;
    settings.screenshots.AddFrame(1, dir.Path() / "taken.png");
    FrameDrawer drawer(engine, Renderer::CreateHeadless(4, 4), nullptr, settings);
    engine.Step(0.1);
    try {
        drawer.FinishFrame();
        FAIL() << "no error";
    } catch (const Error& e) {
        // The error has to name the path, so that the user can tell which screenshot failed.
        EXPECT_NE(std::string(e.what()).find("taken.png"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace tilehost::engine
