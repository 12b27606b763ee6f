#pragma once
// A scroll list on a canvas of 800 x 600: a viewport of the list's rows (pivot top-left) at the
// screen's centre with a ScrollRect, the list as its content, items of 100 x 50 cloned from a
// hidden template, and drags fed as mouse input on the virtual clock. Invariants() checks what
// must hold after every step once the list is set up.
#include "host/HostFixture.h"

#include "engine/ui/canvas/Canvas.h"
#include "engine/ui/canvas/Mask.h"
#include "engine/ui/canvas/Screen.h"
#include "engine/ui/events/GraphicRaycaster.h"
#include "engine/ui/graphics/Image.h"
#include "engine/ui/input/Input.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "host/ui/scroll/ScrollList.h"

namespace tilehost::test {

using engine::Vector2;

class ScrollListFixture : public HostFixture {
  protected:
    static constexpr float kCellW = 100, kCellH = 50;

    ScrollListFixture()
    {
        engine::Screen::SetSize(800, 600);
        engine::Input::Reset();
    }
    ~ScrollListFixture() override
    {
        engine::Screen::SetSize(1280, 720);
        engine::Input::Reset();
    }

    engine::World& World() { return engine->GetWorld(); }
    static engine::RectTransform& Rect(engine::GameObject& go)
    {
        return static_cast<engine::RectTransform&>(go.GetTransform());
    }

    // Builds the view and the list; `vertical` picks the grid settings of either orientation.
    void Build(bool vertical, int cc = 3, int rows = 2, Vector2 spacing = {0, 0},
               const std::string& itemScript = {}, const std::string& listScript = {})
    {
        auto& canvas = World().CreateGameObject("Canvas", nullptr, true);
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::GraphicRaycaster>();
        view = &World().CreateGameObject("View", &canvas.GetTransform(), true);
        auto& viewRect = Rect(*view);
        viewRect.SetPivot({0, 1});
        // The viewport shows `rows` rows (columns) of cells, as the list's ScrollSize expects.
        const float r = static_cast<float>(rows), c = static_cast<float>(cc);
        viewRect.SetSizeDelta(vertical ? Vector2{(kCellW + spacing.x) * c, (kCellH + spacing.y) * r}
                                       : Vector2{(kCellW + spacing.x) * r, (kCellH + spacing.y) * c});
        viewRect.SetAnchoredPosition({-150, 100});
        view->AddComponent<engine::Image>();
        view->AddComponent<engine::RectMask2D>();
        scroll = view->AddComponent<engine::ScrollRect>();
        scroll->horizontal = !vertical;
        scroll->vertical = vertical;

        itemTemplate = &World().CreateGameObject("ItemTemplate", nullptr, true);
        itemTemplate->SetActive(false);
        Rect(*itemTemplate).SetPivot({0, 1});
        Rect(*itemTemplate).SetSizeDelta({kCellW, kCellH});
        itemTemplate->AddComponent<engine::Image>();
        auto* templateItem = itemTemplate->AddComponent<host::ScrollListItem>();
        templateItem->luaScriptName = itemScript;

        auto& listObject = World().CreateGameObject("List", &view->GetTransform(), true);
        Rect(listObject).SetAnchorMin({0, 1});
        Rect(listObject).SetAnchorMax({0, 1});
        Rect(listObject).SetPivot({0, 1});
        host::GameObjectLuaCompExt::g_scripName.clear();
        listObject.SetActive(false); // fields first, as a scene sets them, then wake
        list = listObject.AddComponent<host::ScrollList>();
        list->luaScriptName = listScript;
        auto* grid = listObject.GetComponent<engine::GridLayoutGroup>();
        grid->SetConstraint(vertical ? engine::GridLayoutGroup::Constraint::FixedColumnCount
                                     : engine::GridLayoutGroup::Constraint::FixedRowCount);
        grid->SetStartAxis(vertical ? engine::GridLayoutGroup::Axis::Horizontal
                                    : engine::GridLayoutGroup::Axis::Vertical);
        grid->SetConstraintCount(cc);
        grid->SetSpacing(spacing);
        list->mViewRowOrCol = rows;
        list->mItemRender = itemTemplate;
        listObject.SetActive(true);
        scroll->content = &Rect(listObject);
        Step(3, 1.0 / 60);
    }

    void SetData(int count)
    {
        std::vector<int> data(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            data[static_cast<std::size_t>(i)] = i;
        list->SetDataProvider(data);
    }

    // Window pixels (top-left origin) of the viewport's centre.
    Vector2 ViewCentre() const
    {
        const auto& r = static_cast<const engine::RectTransform&>(view->GetTransform());
        return {400 + r.Size().x / 2 - 150, 300 - 100 + r.Size().y / 2};
    }

    static void Queue(engine::InputEventType type, Vector2 at)
    {
        engine::InputEvent e;
        e.type = type;
        e.x = at.x;
        e.y = at.y;
        engine::Input::Queue(e);
    }

    // Drags by `delta` window pixels in `steps` frames, then releases and lets the view settle
    // for `settle` frames. A positive y drags upward on screen (scrolls toward later rows).
    void Drag(Vector2 delta, int steps = 10, int settle = 0, const std::function<void()>& afterFrame = {})
    {
        const Vector2 start = ViewCentre();
        auto frame = [&] {
            engine->Step(1.0 / 60);
            if (afterFrame) afterFrame();
        };
        Queue(engine::InputEventType::MouseDown, start);
        frame();
        for (int i = 1; i <= steps; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(steps);
            Queue(engine::InputEventType::MouseMove, {start.x - delta.x * f, start.y - delta.y * f});
            frame();
        }
        Queue(engine::InputEventType::MouseUp, {start.x - delta.x, start.y - delta.y});
        frame();
        for (int i = 0; i < settle; ++i)
            frame();
    }

    void Tap(Vector2 at)
    {
        Queue(engine::InputEventType::MouseDown, at);
        engine->Step(1.0 / 60);
        Queue(engine::InputEventType::MouseUp, at);
        engine->Step(1.0 / 60);
    }

    host::ScrollListItem* Item(int k) const
    {
        return list->Children()[static_cast<std::size_t>(k)]
            ->GetGameObject()
            .GetComponent<host::ScrollListItem>();
    }

    // Index shown by each entry of the list's children, -1 for inactive ones.
    std::vector<int> Shown() const
    {
        std::vector<int> out;
        for (std::size_t k = 0; k < list->Children().size(); ++k)
            out.push_back(
                list->Children()[k]->GetGameObject().ActiveSelf() ? Item(static_cast<int>(k))->Index() : -1);
        return out;
    }

    int SelectedItems() const
    {
        int n = 0;
        for (std::size_t k = 0; k < list->Children().size(); ++k)
            n += Item(static_cast<int>(k))->IsSelected() ? 1 : 0;
        return n;
    }

    void Invariants(int cc, const std::string& where) const
    {
        SCOPED_TRACE(where);
        const auto& children = list->Children();
        ASSERT_EQ(static_cast<int>(children.size()), list->ViewCount());
        ASSERT_EQ(list->GetTransform().ChildCount(), list->ViewCount()); // never cloned again
        const int firstIndex = list->RealIndex() - list->ViewCount() + 1;
        EXPECT_EQ(firstIndex % cc, 0);
        EXPECT_GE(firstIndex, 0);
        for (std::size_t k = 0; k < children.size(); ++k) {
            EXPECT_EQ(children[k].Get(), list->GetTransform().GetChild(static_cast<int>(k)));
            const int index = firstIndex + static_cast<int>(k);
            const bool active = children[k]->GetGameObject().ActiveSelf();
            if (index >= list->mItemCount) {
                EXPECT_FALSE(active) << "entry " << k << " index " << index;
                continue;
            }
            EXPECT_TRUE(active) << "entry " << k << " index " << index;
            const auto* item = Item(static_cast<int>(k));
            EXPECT_EQ(item->Index(), index);
            EXPECT_EQ(item->IsSelected(), index == list->SelectedIndex()) << "index " << index;
            if (item->Data() && item->Data()->type() == typeid(int)) {
                EXPECT_EQ(std::any_cast<int>(*item->Data()), index);
            }
        }
    }

    engine::GameObject* view = nullptr;
    engine::GameObject* itemTemplate = nullptr;
    engine::ScrollRect* scroll = nullptr;
    host::ScrollList* list = nullptr;
};

} // namespace tilehost::test
