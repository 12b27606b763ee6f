// Frames of 2,000 UI images in 20 textures (1280x720, software renderer) through the whole path:
// the UI's layout phase and canvas walk, batching and geometry calls.
//   BM_UiQuadsAgainstRenderCopy: a drawn frame against SDL_RenderCopy of the same quads, in the
//     same order, called directly ("ratio": ours / direct throughput).
//   BM_UnchangedFramePerGraphic: the same screen when nothing changed, the CPU cost per graphic
//     before SDL is reached: the frame without drawing (UI work) and the batching of its list.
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

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kImages = 2000, kTextures = 20, kRun = 100;
constexpr int kTileW = 32, kTileH = 48;
using Clock = std::chrono::steady_clock;

struct UiScreen {
    Engine engine;
    std::vector<std::shared_ptr<Texture>> textures;
    std::vector<SDL_Rect> rects;
    std::unique_ptr<FrameDrawer> drawer;

    explicit UiScreen(bool draw)
    {
        Screen::SetSize(kWidth, kHeight);
        UiSystem& ui = UiSystem::Install(engine);
        RegisterUiComponents(engine.GetWorld().Registry());
        std::vector<std::shared_ptr<Sprite>> sprites;
        for (int t = 0; t < kTextures; ++t) {
            auto texture = Texture::Create("tile" + std::to_string(t), kTileW, kTileH, FilterMode::Point);
            for (int y = 0; y < kTileH; ++y)
                for (int x = 0; x < kTileW; ++x)
                    texture->SetPixel(x, y,
                                      {static_cast<std::uint8_t>(t * 12), static_cast<std::uint8_t>(x * 8),
                                       static_cast<std::uint8_t>(y * 5),
                                       static_cast<std::uint8_t>(x == 0 ? 0 : 255)});
            textures.push_back(texture);
            sprites.push_back(Sprite::WholeTexture("tile", texture));
        }
        World& world = engine.GetWorld();
        GameObject& canvas = world.CreateGameObject("Canvas", nullptr, true);
        canvas.AddComponent<Canvas>();
        for (int i = 0; i < kImages; ++i) {
            const int x = (i * 37) % (kWidth - kTileW), top = (i * 53) % (kHeight - kTileH);
            GameObject& go = world.CreateGameObject("tile", &canvas.GetTransform(), true);
            auto& rect = dynamic_cast<RectTransform&>(go.GetTransform());
            rect.SetAnchorMin({0, 1});
            rect.SetAnchorMax({0, 1});
            rect.SetPivot({0, 1});
            rect.SetSizeDelta({kTileW, kTileH});
            rect.SetAnchoredPosition({static_cast<float>(x), static_cast<float>(-top)});
            go.AddComponent<Image>()->SetSprite(sprites[(i / kRun) % kTextures]);
            rects.push_back({x, top, kTileW, kTileH});
        }
        FrameDrawerSettings settings;
        settings.drawEveryFrame = draw;
        drawer = std::make_unique<FrameDrawer>(
            engine, Renderer::CreateHeadless(kWidth, kHeight), [&ui] { return &ui.GetDrawList(); }, settings);
        Frame(); // first layout, meshes and uploads
    }

    void Frame()
    {
        engine.Step(1.0 / 60);
        if (drawer->IsDrawingThisFrame()) SDL_RenderFlush(drawer->GetRenderer().Native());
        drawer->FinishFrame();
    }
};

void BM_UiQuadsAgainstRenderCopy(benchmark::State& state)
{
    UiScreen screen(true);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* bare = SDL_CreateSoftwareRenderer(surface);
    std::vector<SDL_Texture*> textures;
    for (const auto& texture : screen.textures) {
        SDL_Texture* t =
            SDL_CreateTexture(bare, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kTileW, kTileH);
        SDL_UpdateTexture(t, nullptr, texture->Pixels().data(), kTileW * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        textures.push_back(t);
    }
    Clock::duration oursTime{}, bareTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        screen.Frame();
        const auto t1 = Clock::now();
        SDL_SetRenderDrawColor(bare, 0, 0, 0, 255);
        SDL_RenderClear(bare);
        for (int i = 0; i < kImages; ++i)
            SDL_RenderCopy(bare, textures[(i / kRun) % kTextures], nullptr, &screen.rects[i]);
        SDL_RenderFlush(bare);
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        bareTime += t2 - t1;
    }
    ReportRates(state, std::chrono::duration<double>(bareTime).count(),
                std::chrono::duration<double>(oursTime).count(),
                static_cast<double>(state.iterations()) * kImages, "quads_per_s");
    state.counters["draw_calls"] = screen.drawer->GetRenderer().LastFrame().drawCalls;
    for (SDL_Texture* t : textures)
        SDL_DestroyTexture(t);
    SDL_DestroyRenderer(bare);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_UiQuadsAgainstRenderCopy)->Unit(benchmark::kMillisecond);

void BM_UnchangedFramePerGraphic(benchmark::State& state)
{
    UiScreen screen(false);
    const DrawList& list = UiSystem::Of(screen.engine)->GetDrawList();
    std::vector<DrawBatch> batches;
    Clock::duration frameTime{}, batchTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        screen.Frame();
        const auto t1 = Clock::now();
        BuildDrawBatches(list, batches);
        benchmark::DoNotOptimize(batches.data());
        const auto t2 = Clock::now();
        frameTime += t1 - t0;
        batchTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations()) * kImages;
    state.counters["frame_ns_per_graphic"] = std::chrono::duration<double, std::nano>(frameTime).count() / n;
    state.counters["batching_ns_per_graphic"] =
        std::chrono::duration<double, std::nano>(batchTime).count() / n;
    state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_UnchangedFramePerGraphic)->Unit(benchmark::kMicrosecond);

} // namespace
