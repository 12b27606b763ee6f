// The scroll list's recycle step with 100 data items against 1,000,000 (nothing may walk the
// data), the allocations of a recycle step after warm-up (this executable replaces the global
// allocator to count them), and a frame scrolling a 100,000-room list bound by Lua scripts
// against the same frame at rest.
#include "engine/scene/GameObject.h"
#include "engine/ui/canvas/Canvas.h"
#include "engine/ui/canvas/Screen.h"
#include "engine/ui/graphics/Image.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "host/bridge/CSLuaBridge.h"
#include "host/ui/scroll/ScrollList.h"
#include "lua/Environment.h"
#include "scripthost/PackagedDemo.h"
#include "scroll/CountingAllocator.h"

#include <benchmark/benchmark.h>

namespace tilehost::bench {
namespace {

using engine::Vector2;
// Height of one row in pixels, so the 8 visible rows make a view 400 high.
constexpr float kCell = 50;

// The cast is unchecked: pass only objects whose transform is a RectTransform, as the ones created
// below with `true` as the last argument must be.
engine::RectTransform& Rect(engine::GameObject& go)
{
    return static_cast<engine::RectTransform&>(go.GetTransform());
}

// A vertical list of 3 columns and 8 visible rows of 100 x 50 cells.
struct ListScene {
    // Declared before `engine` so that it is destroyed after it: the engine is gone before the
    // package folder is removed.
    PackagedDemo demo;
    std::unique_ptr<engine::Engine> engine;
    // `scroll` and `list` are borrowed from objects in the engine's world and must not be used
    // once `engine` is reset.
    engine::ScrollRect* scroll = nullptr;
    host::ScrollList* list = nullptr;

    explicit ListScene(const std::string& itemScript = {})
    {
        // The module is written into the package before the engine is made over it. Without a
        // script the items get an empty script name.
        if (!itemScript.empty()) {
            std::filesystem::create_directories(demo.root / "Resources/LuaScripts/bench");
            demo.AddModule("bench/Room.lua", itemScript);
        }
        engine::Screen::SetSize(800, 600);
        engine = demo.MakeEngine();
        engine::World& world = engine->GetWorld();
        auto& canvas = world.CreateGameObject("Canvas", nullptr, true);
        canvas.AddComponent<engine::Canvas>();
        auto& view = world.CreateGameObject("View", &canvas.GetTransform(), true);
        Rect(view).SetPivot({0, 1});
        Rect(view).SetSizeDelta({300, 8 * kCell});
        view.AddComponent<engine::Image>();
        scroll = view.AddComponent<engine::ScrollRect>();
        scroll->horizontal = false;
        scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
        scroll->inertia = false;

        auto& item = world.CreateGameObject("Room", nullptr, true);
        // The template stays inactive; the list is given it as `mItemRender`, and it is not meant
        // to show as a room itself.
        item.SetActive(false);
        Rect(item).SetPivot({0, 1});
        Rect(item).SetSizeDelta({100, kCell});
        item.AddComponent<engine::Image>();
        auto& label = world.CreateGameObject("Label", &item.GetTransform(), true);
        label.AddComponent<engine::Text>();
        item.AddComponent<host::ScrollListItem>()->luaScriptName = itemScript.empty() ? "" : "bench.Room";

        auto& content = world.CreateGameObject("List", &view.GetTransform(), true);
        Rect(content).SetAnchorMin({0, 1});
        Rect(content).SetAnchorMax({0, 1});
        Rect(content).SetPivot({0, 1});
        // Inactive until the columns, row count and template are set, so that the list first
        // becomes active fully configured.
        content.SetActive(false);
        list = content.AddComponent<host::ScrollList>();
        // No grid is added here: the code relies on one being present once ScrollList has been
        // added, and uses the pointer unchecked.
        auto* grid = content.GetComponent<engine::GridLayoutGroup>();
        grid->SetConstraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
        grid->SetConstraintCount(3);
        list->mViewRowOrCol = 8;
        list->mItemRender = &item;
        content.SetActive(true);
        scroll->content = &Rect(content);
        Frames(3);
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            engine->Step(1.0 / 60);
    }

    void IntData(int count)
    {
        std::vector<int> data(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            data[static_cast<std::size_t>(i)] = i;
        list->SetDataProvider(data);
        Frames(3);
    }

    // One recycle step: the content moves a row (and a pixel) forward or back, and the view
    // reports it as a scroll does.
    void Move(float dy)
    {
        // Moves the content directly and raises the event by hand, so a step runs the list's
        // handler without the cost of a whole engine frame.
        auto& content = static_cast<engine::RectTransform&>(list->GetTransform());
        content.SetAnchoredPosition(content.AnchoredPosition() + Vector2{0, dy});
        scroll->OnValueChangedEvent()->Invoke({0, 0});
    }
};

void RecycleStep(benchmark::State& state)
{
    ListScene scene;
    scene.IntData(static_cast<int>(state.range(0)));
    const int start = scene.list->RealIndex();
    for (auto _ : state) {
        // A move of 51 takes row 0, which spans 0 to 50, just past the view's edge. The opposite
        // move cancels it, so the position does not drift however many iterations run, and 100
        // items are enough.
        scene.Move(kCell + 1);
        scene.Move(-(kCell + 1));
    }
    if (scene.list->RealIndex() != start) state.SkipWithError("the steps did not come back");
    // Each iteration makes two moves, so the reported rate is per single step.
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(RecycleStep)->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void RecycleStepAllocations(benchmark::State& state)
{
    ListScene scene;
    scene.IntData(100000);
    auto& content = scene.list->GetTransform();
    const int clones = content.ChildCount();
    for (int i = 0; i < 100; ++i) { // warm-up
        scene.Move(kCell + 1);
        scene.Move(-(kCell + 1));
    }
    long allocations = 0, steps = 0;
    for (auto _ : state) {
        // The counter covers the whole executable, so only the moves may stand between the two
        // readings. Each iteration adds 5000 x 2 = 10,000 steps.
        const long before = AllocationCount();
        for (int i = 0; i < 5000; ++i) {
            scene.Move(kCell + 1);
            scene.Move(-(kCell + 1));
        }
        allocations += AllocationCount() - before;
        steps += 10000;
    }
    state.counters["allocations_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    state.counters["clones_before"] = clones;
    // Equal to `clones_before` when the steps reused the existing children instead of adding more.
    state.counters["clones_after"] = content.ChildCount();
}
BENCHMARK(RecycleStepAllocations)->Iterations(3)->Unit(benchmark::kMillisecond);

// The label is looked up on an item's first OnData and kept, so later calls only assign the text.
// GetChild(0) depends on Label being the template's first child.
constexpr const char* kRoomScript = R"(
local Room = class("bench.Room", nil, "Components.ScrollListItem")
function Room:OnData()
    if not self.label then self.label = self.gameObject.transform:GetChild(0).gameObject:GetComponent("Text") end
    self.label.text = self.component.Data.name
end
return Room
)";

// A frame of a 100,000-room list: moving at 240 px/s (state.range(0) = 1) or at rest (0).
void ScrollingFrame(benchmark::State& state)
{
    ListScene scene(kRoomScript);
    host::CSLuaBridge::LuaEnv().SetGlobal("list", scene.list);
    host::CSLuaBridge::LuaEnv().Run(R"(
        local rooms = {}
        for i = 1, 100000 do rooms[i] = {name = "Room " .. i} end
        list.DataProvider = rooms
    )",
                                    "=bench");
    scene.Frames(3);
    auto& content = static_cast<engine::RectTransform&>(scene.list->GetTransform());
    const bool moving = state.range(0) == 1;
    long frame = 0;
    for (auto _ : state) {
        if (moving) {
            // Down the list and back up again, so that the run never reaches its end.
            const bool down = (frame++ / 3000) % 2 == 0;
            // At 4 px a frame a 50 px row passes every 12.5 frames, so most moving frames cross no
            // row boundary. One direction lasts 3000 frames: 12,000 px, or 240 of about 33,334
            // rows.
            content.SetAnchoredPosition(content.AnchoredPosition() + Vector2{0, down ? 4.0f : -4.0f});
        }
        // Unlike Move, nothing raises the scroll event by hand here; the list's reaction has to
        // come from within the step.
        scene.engine->Step(1.0 / 60);
    }
    host::CSLuaBridge::Dispose();
}
BENCHMARK(ScrollingFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tilehost::bench
