// The UI's per-frame costs on a screen of 2,000 graphics (20 grids of 50 cells, each cell an
// image with a text inside): a rebuild after one text changed against a rebuild of everything,
// a frame with nothing dirty against the empty-component frame, and a raycast at a point.
#include "engine/frame/Engine.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/canvas/Canvas.h"
#include "engine/ui/canvas/Screen.h"
#include "engine/ui/events/EventSystem.h"
#include "engine/ui/events/GraphicRaycaster.h"
#include "engine/ui/graphics/Image.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/layout/LayoutRebuilder.h"
#include "engine/ui/text/Text.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

using namespace tilehost::engine;

// Each benchmark builds its own Screenful, which creates the canvas, grids, images and texts,
// keeps pointers to them and steps its engine twice, so that the loops start from a settled
// screen. The benchmarks then dirty that screen through the pointers, step it, or cast rays into
// it through the current EventSystem. Idle is the yardstick for a step: its Update stays out of
// line and holds only a compiler memory barrier, so little more than the call itself is measured.
class Idle : public Behaviour {
  public:
    [[gnu::noinline]] void Update() override { benchmark::ClobberMemory(); }
};

namespace {

constexpr int kGrids = 20;
constexpr int kCells = 50; // two graphics each
// 20 * 50 * 2 = 2,000. The plain engine gets as many Idle components, so both per-item figures
// divide by this.
constexpr int kGraphics = kGrids * kCells * 2;
using Clock = std::chrono::steady_clock;

struct Screenful {
    Engine engine;
    // Installed into the engine declared above it, so the order of these two members matters. The
    // pointers below do not own their targets.
    UiSystem& ui = UiSystem::Install(engine);
    std::vector<Graphic*> graphics;
    std::vector<Text*> texts;
    std::vector<GridLayoutGroup*> grids;

    Screenful()
    {
        Screen::SetSize(1280, 720);
        World& world = engine.GetWorld();
        GameObject& canvas = world.CreateGameObject("Canvas", nullptr, true);
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<GraphicRaycaster>();
        for (int g = 0; g < kGrids; ++g) {
            GameObject& panel = world.CreateGameObject("grid", &canvas.GetTransform(), true);
            // The cast is unchecked and relies on the panel's transform being a RectTransform.
            auto& rect = static_cast<RectTransform&>(panel.GetTransform());
            // Room for 10 columns and 5 rows of the cells set below: 10 * 24 + 9 * 1 = 249 wide
            // and 5 * 24 + 4 * 4 = 136 high.
            rect.SetSizeDelta({250, 140});
            // Five panels to a row; g / 5 must stay an integer division to give the row. Panel 7
            // is column 2, row 1: x = 2 * 250 - 500 = 0, y = 160 - 240 = -80.
            rect.SetAnchoredPosition(
                {static_cast<float>(g % 5) * 250 - 500, static_cast<float>(g / 5) * 160 - 240});
            auto* grid = panel.AddComponent<GridLayoutGroup>();
            grid->SetCellSize({24, 24});
            grid->SetSpacing({1, 4});
            grids.push_back(grid);
            for (int c = 0; c < kCells; ++c) {
                GameObject& cell = world.CreateGameObject("cell", &panel.GetTransform(), true);
                graphics.push_back(cell.AddComponent<Image>());
                GameObject& label = world.CreateGameObject("label", &cell.GetTransform(), true);
                auto* text = label.AddComponent<Text>();
                text->SetFontSize(12);
                text->SetText(std::to_string(c));
                texts.push_back(text);
                graphics.push_back(text);
            }
        }
        engine.Step(1.0 / 60);
        engine.Step(1.0 / 60);
    }
};

double Micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

void BM_OneTextChangedAgainstEverything(benchmark::State& state)
{
    Screenful screen;
    Clock::duration one{}, all{};
    int n = 0;
    for (auto _ : state) {
        // Reads as (n % 20) * 50, the first label of one grid after another: n = 23 gives index
        // 150, in grid 3. The number in the text keeps growing, so the new text always differs
        // from the old one.
        screen.texts[static_cast<std::size_t>(n % kGrids * kCells)]->SetText("x" + std::to_string(n));
        auto t0 = Clock::now();
        screen.ui.Rebuild();
        auto t1 = Clock::now();
        // Marking happens between t1 and t2, outside both measured spans, so only the rebuilds are
        // compared.
        for (Graphic* g : screen.graphics)
            g->SetAllDirty();
        for (GridLayoutGroup* grid : screen.grids)
            LayoutRebuilder::MarkLayoutForRebuild(grid->GetRectTransform());
        auto t2 = Clock::now();
        screen.ui.Rebuild();
        auto t3 = Clock::now();
        one += t1 - t0;
        all += t3 - t2;
        ++n;
    }
    state.counters["one_text_us"] = Micros(one) / static_cast<double>(state.iterations());
    state.counters["everything_us"] = Micros(all) / static_cast<double>(state.iterations());
    state.counters["ratio"] = Micros(one) / Micros(all);
}
BENCHMARK(BM_OneTextChangedAgainstEverything)->Unit(benchmark::kMillisecond);

void BM_StaticFrameAgainstEmptyComponents(benchmark::State& state)
{
    Screenful screen;
    Engine plain;
    for (int i = 0; i < kGraphics; ++i)
        plain.GetWorld().CreateGameObject("idle").AddComponent<Idle>();
    // An untimed first step keeps what happens only on a component's first frame out of the
    // figures.
    plain.Step(1.0 / 60);
    Clock::duration ui{}, empty{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        screen.engine.Step(1.0 / 60);
        auto t1 = Clock::now();
        plain.Step(1.0 / 60);
        auto t2 = Clock::now();
        ui += t1 - t0;
        empty += t2 - t1;
    }
    const double iterations = static_cast<double>(state.iterations());
    // Microseconds to nanoseconds, per frame and per graphic: 40 us a frame would be 40 * 1000 /
    // 2000 = 20 ns.
    state.counters["ui_ns_per_graphic"] = Micros(ui) * 1000 / iterations / kGraphics;
    state.counters["empty_ns_per_component"] = Micros(empty) * 1000 / iterations / kGraphics;
    state.counters["ratio"] = Micros(ui) / Micros(empty);
    state.counters["draw_items"] = static_cast<double>(screen.ui.GetDrawList().items.size());
}
BENCHMARK(BM_StaticFrameAgainstEmptyComponents)->Unit(benchmark::kMicrosecond);

void BM_RaycastAtAPoint(benchmark::State& state)
{
    Screenful screen;
    EventSystem* system = EventSystem::current();
    PointerEventData data;
    // The middle of the 1280 x 720 screen.
    data.position = {640, 360};
    std::vector<RaycastResult> hits;
    for (auto _ : state) {
        system->RaycastAll(data, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(BM_RaycastAtAPoint)->Unit(benchmark::kMicrosecond);

} // namespace
