// Frames of 2,000 UI images in 20 textures (1280x720, software renderer) through the whole path:
// the UI's layout phase and canvas walk, batching and geometry calls.
//   BM_UiQuadsAgainstRenderCopy: a drawn frame against SDL_RenderCopy of the same quads, in the
//     same order, called directly ("ratio": ours / direct throughput).
//   BM_UnchangedFramePerGraphic: the same screen when nothing changed, the CPU cost per graphic
//     before SDL is reached: the frame without drawing (UI work) and the batching of its list.
#include "BareRenderer.h"
#include "RateReport.h"
#include "engine/render/FrameDrawer.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/canvas/Canvas.h"
#include "engine/ui/canvas/Screen.h"
#include "engine/ui/graphics/Image.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace tilehost::engine;
using tilehost::bench::BareRenderer;
using tilehost::bench::kHeight;
using tilehost::bench::kWidth;

namespace {

// Images come in runs of kRun that share a texture: 2,000 / 100 gives 20 runs, one for each
// texture.
constexpr int kImages = 2000, kTextures = 20, kRun = 100;
constexpr int kTileW = 32, kTileH = 48;
using Clock = std::chrono::steady_clock;

// The scene that both benchmarks step, along with the textures and rectangles the direct baseline
// needs to repeat it. Members are destroyed in reverse order, so the drawer goes before the engine
// it was given; keep engine declared above it.
struct UiScreen {
    Engine engine;
    std::vector<std::shared_ptr<Texture>> textures;
    std::vector<SDL_Rect> rects;
    std::unique_ptr<FrameDrawer> drawer;

    // With draw set, every frame is drawn although nothing changes. Without it, an unchanged
    // screen can skip drawing, which leaves only the UI work to time.
    explicit UiScreen(bool draw)
    {
        Screen::SetSize(kWidth, kHeight);
        UiSystem& ui = UiSystem::Install(engine);
        RegisterUiComponents(engine.GetWorld().Registry());
        textures = tilehost::bench::TileTextures(kTextures, kTileW, kTileH);
        std::vector<std::shared_ptr<Sprite>> sprites;
        for (const auto& texture : textures)
            sprites.push_back(Sprite::WholeTexture("tile", texture));
        World& world = engine.GetWorld();
        GameObject& canvas = world.CreateGameObject("Canvas", nullptr, true);
        canvas.AddComponent<Canvas>();
        for (int i = 0; i < kImages; ++i) {
            // The moduli keep each tile wholly on the screen: x stays below 1248 and top below
            // 672. Image 40 gets x = 1480 % 1248 = 232 and top = 2120 % 672 = 104.
            const int x = (i * 37) % (kWidth - kTileW), top = (i * 53) % (kHeight - kTileH);
            GameObject& go = world.CreateGameObject("tile", &canvas.GetTransform(), true);
            auto& rect = dynamic_cast<RectTransform&>(go.GetTransform());
            rect.SetAnchorMin({0, 1});
            rect.SetAnchorMax({0, 1});
            rect.SetPivot({0, 1});
            rect.SetSizeDelta({kTileW, kTileH});
            // The UI measures y upwards from the top-left anchor while SDL measures it downwards,
            // so top is negated here but stored as it is in rects. Image 40 sits at (232, -104)
            // here and at (232, 104) there.
            rect.SetAnchoredPosition({static_cast<float>(x), static_cast<float>(-top)});
            // Image 250 takes texture 2. The baseline loop repeats this formula, and the two must
            // stay equal for both sides to draw the same picture.
            go.AddComponent<Image>()->SetSprite(sprites[(i / kRun) % kTextures]);
            rects.push_back({x, top, kTileW, kTileH});
        }
        FrameDrawerSettings settings;
        settings.drawEveryFrame = draw;
        // The lambda outlives this constructor. It refers to the UiSystem object itself, so it
        // stays usable for as long as that object exists.
        drawer = std::make_unique<FrameDrawer>(
            engine, Renderer::CreateHeadless(kWidth, kHeight), [&ui] { return &ui.GetDrawList(); }, settings);
        // Running one frame here keeps these one-time costs out of the timed loops.
        Frame(); // first layout, meshes and uploads
    }

    void Frame()
    {
        engine.Step(1.0 / 60);
        // Only a drawn frame is flushed, so the undrawn case does not pay for an SDL call. The
        // question is asked after Step and before FinishFrame, while the frame is still current.
        if (drawer->IsDrawingThisFrame()) SDL_RenderFlush(drawer->GetRenderer().Native());
        drawer->FinishFrame();
    }
};

void BM_UiQuadsAgainstRenderCopy(benchmark::State& state)
{
    UiScreen screen(true);
    BareRenderer bare;
    // Uploaded in the order of screen.textures, so the index computed for an image picks the same
    // picture on both sides. All uploads happen before timing starts.
    std::vector<SDL_Texture*> textures;
    for (const auto& texture : screen.textures)
        textures.push_back(bare.Upload(*texture));
    Clock::duration oursTime{}, bareTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        screen.Frame();
        const auto t1 = Clock::now();
        bare.Clear();
        // Tiles overlap, so the order of the copies decides which one ends up on top; index order
        // matches the order in which the images were created.
        for (int i = 0; i < kImages; ++i)
            SDL_RenderCopy(bare.Native(), textures[(i / kRun) % kTextures], nullptr, &screen.rects[i]);
        SDL_RenderFlush(bare.Native());
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        bareTime += t2 - t1;
    }
    ReportRates(state, std::chrono::duration<double>(bareTime).count(),
                std::chrono::duration<double>(oursTime).count(),
                static_cast<double>(state.iterations()) * kImages, "quads_per_s");
    state.counters["draw_calls"] = screen.drawer->GetRenderer().LastFrame().drawCalls;
}
BENCHMARK(BM_UiQuadsAgainstRenderCopy)->Unit(benchmark::kMillisecond);

void BM_UnchangedFramePerGraphic(benchmark::State& state)
{
    UiScreen screen(false);
    // The reference is taken once and read after every frame, so it depends on the UI system
    // keeping its list in the same object.
    const DrawList& list = UiSystem::Of(screen.engine)->GetDrawList();
    // Lives outside the loop so that its storage can be reused from one iteration to the next.
    std::vector<DrawBatch> batches;
    Clock::duration frameTime{}, batchTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        screen.Frame();
        const auto t1 = Clock::now();
        // Called directly because the frame above does not draw, and timed apart from it so that
        // UI work and batching are reported separately.
        BuildDrawBatches(list, batches);
        benchmark::DoNotOptimize(batches.data());
        const auto t2 = Clock::now();
        frameTime += t1 - t0;
        batchTime += t2 - t1;
    }
    // Frames times images: a frame that takes 1 ms comes out as 500 ns per graphic.
    const double n = static_cast<double>(state.iterations()) * kImages;
    state.counters["frame_ns_per_graphic"] = std::chrono::duration<double, std::nano>(frameTime).count() / n;
    state.counters["batching_ns_per_graphic"] =
        std::chrono::duration<double, std::nano>(batchTime).count() / n;
    // Shows how many draw items the images became. The two per-graphic figures divide by kImages,
    // not by this count.
    state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_UnchangedFramePerGraphic)->Unit(benchmark::kMicrosecond);

} // namespace
