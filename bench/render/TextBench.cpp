// 200 labels of 20 Chinese characters (1280x720, software renderer) with a warm glyph atlas:
// our whole path (the UI's frame, batching, geometry calls) against SDL_RenderCopy of the same
// glyph quads from one pre-made texture holding the same pixels ("ratio": ours / direct).
#include "BareRenderer.h"
#include "RateReport.h"
#include "engine/render/FrameDrawer.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/canvas/Canvas.h"
#include "engine/ui/canvas/Screen.h"
#include "engine/ui/text/Text.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace tilehost::engine;
using tilehost::bench::BareRenderer;
using tilehost::bench::kHeight;
using tilehost::bench::kWidth;

namespace {

constexpr int kLabels = 200, kChars = 20;
using Clock = std::chrono::steady_clock;

// Builds the UTF-8 by hand. The code points run from 0x4E00 to 0x511F, all within the range that
// takes three bytes; 0x4E00 itself becomes E4 B8 80.
std::string Label(int n)
{
    // Twenty characters from the common CJK block, different per label.
    std::string text;
    for (int i = 0; i < kChars; ++i) {
        // The modulus limits the whole screen to 800 distinct glyphs. Within a label the offsets
        // span only 19 * 17 = 323, so no character repeats, and since 31 and 800 share no factor,
        // each of the 200 labels starts on a different character.
        const char32_t c = 0x4E00 + static_cast<char32_t>((n * 31 + i * 17) % 800);
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text;
}

void BM_ChineseLabelsAgainstPremadeTexture(benchmark::State& state)
{
    Screen::SetSize(kWidth, kHeight);
    Engine engine;
    UiSystem& ui = UiSystem::Install(engine);
    RegisterUiComponents(engine.GetWorld().Registry());
    World& world = engine.GetWorld();
    GameObject& canvas = world.CreateGameObject("Canvas", nullptr, true);
    canvas.AddComponent<Canvas>();
    for (int i = 0; i < kLabels; ++i) {
        GameObject& go = world.CreateGameObject("label", &canvas.GetTransform(), true);
        // The cast is to a reference, so it throws std::bad_cast if the object was created without
        // a RectTransform.
        auto& rect = dynamic_cast<RectTransform&>(go.GetTransform());
        rect.SetAnchorMin({0, 1});
        rect.SetAnchorMax({0, 1});
        rect.SetPivot({0, 1});
        rect.SetSizeDelta({320, 20});
        // Anchors and pivot sit at the top left and y points up, hence the negative offset. Four
        // columns of 320 fill the width and 50 rows of 14 take 700 of the 720 pixels; label 7
        // lands in column 3, row 1, at (960, -14).
        rect.SetAnchoredPosition({static_cast<float>((i % 4) * 320), static_cast<float>(-(i / 4) * 14)});
        auto* text = go.AddComponent<Text>();
        text->SetFontSize(14);
        text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
        text->SetText(Label(i));
    }
    FrameDrawerSettings settings;
    // The labels never change after setup, so drawing has to be requested for every frame or the
    // loop would not measure it.
    settings.drawEveryFrame = true;
    // The drawer is declared after the engine it is given, so it is destroyed first.
    FrameDrawer drawer(
        engine, Renderer::CreateHeadless(kWidth, kHeight), [&ui] { return &ui.GetDrawList(); }, settings);
    auto frame = [&] {
        engine.Step(1.0 / 60);
        // SDL queues render commands; the flush makes the software renderer rasterise them now,
        // inside the timed section.
        SDL_RenderFlush(drawer.GetRenderer().Native());
        drawer.FinishFrame();
    };
    frame(); // the atlas fills and uploads here
    // This frame runs with the glyphs already in the atlas, and it leaves the draw list from which
    // the baseline is built below.
    frame();

    // The direct baseline: one texture per atlas page, the glyph quads as source and target rects.
    BareRenderer bare;
    struct Copy {
        SDL_Texture* texture;
        SDL_Rect src, dst;
        SDL_Color color;
    };
    std::vector<Copy> copies;
    // Pairs each atlas texture with its uploaded copy, so a page shared by several draw items is
    // uploaded once. The copies belong to bare, which destroys them.
    std::vector<std::pair<const Texture*, SDL_Texture*>> pages;
    int glyphs = 0;
    for (const DrawItem& item : ui.GetDrawList().items) {
        // Items without a texture have no glyph pixels to copy, so the baseline leaves them out.
        if (!item.texture) continue;
        SDL_Texture* page = nullptr;
        for (auto& [texture, made] : pages)
            if (texture == item.texture) page = made;
        if (!page) {
            page = bare.Upload(*item.texture);
            pages.emplace_back(item.texture, page);
        }
        const float w = static_cast<float>(item.texture->Width()),
                    h = static_cast<float>(item.texture->Height());
        // Every four consecutive vertices form one glyph quad: an item with 80 vertices adds 20
        // copies. The bound v + 3 keeps the reads below within the item.
        for (std::size_t v = 0; v + 3 < item.vertices.size(); v += 4, ++glyphs) {
            float x0 = item.vertices[v].position.x, x1 = x0, y0 = item.vertices[v].position.y, y1 = y0;
            float u0 = item.vertices[v].uv.x, u1 = u0, v0 = item.vertices[v].uv.y, v1 = v0;
            // Taking the minimum and maximum over the four corners gives the rectangle whichever
            // corner comes first. It relies on the quads being upright.
            for (std::size_t k = v; k < v + 4; ++k) {
                x0 = std::min(x0, item.vertices[k].position.x),
                x1 = std::max(x1, item.vertices[k].position.x);
                y0 = std::min(y0, item.vertices[k].position.y),
                y1 = std::max(y1, item.vertices[k].position.y);
                u0 = std::min(u0, item.vertices[k].uv.x), u1 = std::max(u1, item.vertices[k].uv.x);
                v0 = std::min(v0, item.vertices[k].uv.y), v1 = std::max(v1, item.vertices[k].uv.y);
            }
            // Rounds to nearest because a product such as u * width can fall just under a whole
            // pixel, and truncation would then shift the glyph by one.
            auto px = [](float f) { return static_cast<int>(std::lround(f)); };
            const Color32 c = item.vertices[v].color;
            // UVs are fractions of the page, so they are scaled by its size: u from 0.125 to
            // 0.15625 on a page 512 wide gives a source x of 64 and a width of 16. The first
            // vertex's colour stands for the whole quad.
            copies.push_back({page,
                              {px(u0 * w), px(v0 * h), px((u1 - u0) * w), px((v1 - v0) * h)},
                              {px(x0), px(y0), px(x1 - x0), px(y1 - y0)},
                              {c.r, c.g, c.b, c.a}});
        }
    }

    Clock::duration oursTime{}, bareTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        frame();
        const auto t1 = Clock::now();
        bare.Clear();
        for (const Copy& copy : copies) {
            // Colour and alpha modulation are state of the texture, which many glyphs share, so
            // both are set before each copy.
            SDL_SetTextureColorMod(copy.texture, copy.color.r, copy.color.g, copy.color.b);
            SDL_SetTextureAlphaMod(copy.texture, copy.color.a);
            SDL_RenderCopy(bare.Native(), copy.texture, &copy.src, &copy.dst);
        }
        SDL_RenderFlush(bare.Native());
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        bareTime += t2 - t1;
    }
    // The baseline's seconds come first, then ours. The item total is glyphs per frame times
    // frames.
    ReportRates(state, std::chrono::duration<double>(bareTime).count(),
                std::chrono::duration<double>(oursTime).count(),
                static_cast<double>(state.iterations()) * glyphs, "glyphs_per_s");
    state.counters["glyphs"] = glyphs;
    state.counters["draw_calls"] = drawer.GetRenderer().LastFrame().drawCalls;
}
BENCHMARK(BM_ChineseLabelsAgainstPremadeTexture)->Unit(benchmark::kMillisecond);

} // namespace
