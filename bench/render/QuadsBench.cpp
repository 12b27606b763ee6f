// A 1280x720 frame of 2,000 textured quads in 20 textures on SDL's software renderer: our whole
// path (draw list, batching, geometry calls) against SDL_RenderCopy of the same quads in the same
// order. Both finish the frame (SDL_RenderFlush) inside the timing.
#include "BareRenderer.h"
#include "RateReport.h"
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

using namespace tilehost::engine;
using tilehost::bench::BareRenderer;
using tilehost::bench::kHeight;
using tilehost::bench::kWidth;

namespace {

constexpr int kQuads = 2000, kTextures = 20;
constexpr int kTileW = 32, kTileH = 48;

struct QuadFrame {
    std::vector<std::shared_ptr<Texture>> textures;
    std::vector<SDL_Rect> rects;
    std::vector<int> textureOf; // per quad
    std::deque<std::vector<DrawVertex>> vertices;
    std::vector<std::int32_t> indices{0, 1, 2, 0, 2, 3};
    DrawList list;

    // runLength quads in a row share a texture (1: every quad changes texture).
    explicit QuadFrame(int runLength)
    {
        textures = tilehost::bench::TileTextures(kTextures, kTileW, kTileH);
        for (int i = 0; i < kQuads; ++i) {
            const float x = static_cast<float>((i * 37) % (kWidth - kTileW));
            const float y = static_cast<float>((i * 53) % (kHeight - kTileH));
            const int t = (i / runLength) % kTextures;
            rects.push_back({static_cast<int>(x), static_cast<int>(y), kTileW, kTileH});
            textureOf.push_back(t);
            auto& v = vertices.emplace_back(std::vector<DrawVertex>{
                {{x, y}, {}, {0, 0}},
                {{x + kTileW, y}, {}, {1, 0}},
                {{x + kTileW, y + kTileH}, {}, {1, 1}},
                {{x, y + kTileH}, {}, {0, 1}},
            });
            list.items.push_back({v, indices, textures[t].get(), std::nullopt, BlendMode::Alpha});
        }
    }
};

void BM_QuadsAgainstRenderCopy(benchmark::State& state)
{
    const QuadFrame frame(static_cast<int>(state.range(0)));
    auto ours = Renderer::CreateHeadless(kWidth, kHeight);

    BareRenderer bare;
    std::vector<SDL_Texture*> bareTextures;
    for (const auto& texture : frame.textures)
        bareTextures.push_back(bare.Upload(*texture));
    ours->Draw(frame.list); // uploads, once

    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, bareTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours->Draw(frame.list);
        SDL_RenderFlush(ours->Native());
        const auto t1 = Clock::now();
        bare.Clear();
        for (int i = 0; i < kQuads; ++i)
            SDL_RenderCopy(bare.Native(), bareTextures[frame.textureOf[i]], nullptr, &frame.rects[i]);
        SDL_RenderFlush(bare.Native());
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        bareTime += t2 - t1;
    }
    const double frames = static_cast<double>(state.iterations());
    ReportRates(state, std::chrono::duration<double>(bareTime).count(),
                std::chrono::duration<double>(oursTime).count(), frames * kQuads, "quads_per_s");
    state.counters["draw_calls"] = ours->LastFrame().drawCalls;
}
// Runs of 100 quads per texture (20 geometry calls), and a texture change at every quad (2,000).
BENCHMARK(BM_QuadsAgainstRenderCopy)->Arg(100)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
