/*
 * Builds the items of a scroll list from a template, sets them up after a short delay and keeps
 * the data and the selection. A new template, a new row count and some data changes go through
 * CreateChildren, which replaces the items, then through StartDoInitChildren, whose task runs
 * SetUp. There the grid places the items, their places are recorded, the grid is switched off and
 * ResetAll binds the data. `hasInit` tells whether the current items are recorded, `m_initWanted`
 * whether a set-up is still owed. Awake has to run first, since these steps use `rectTransform`
 * unchecked.
 */
#include "host/ui/scroll/ScrollList.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/layout/LayoutRebuilder.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "engine/ui/widgets/Toggle.h"
#include "host/bridge/ScriptTables.h"
#include "host/diagnostics/Log.h"
#include "host/ui/scroll/TransformDriver.h"

#include <algorithm>

namespace tilehost::host {

namespace {
// Data items compare as scripts see them: script values by identity, plain values by value.
bool SameData(const std::any& a, const std::any& b)
{
    // The held types must match first, so an int 3 does not equal a double 3.0.
    if (a.type() != b.type()) return false;
    if (const auto* x = std::any_cast<lua::ScriptValue>(&a)) return *x == std::any_cast<lua::ScriptValue>(b);
    if (const auto* x = std::any_cast<std::string>(&a)) return *x == std::any_cast<std::string>(b);
    if (const auto* x = std::any_cast<double>(&a)) return *x == std::any_cast<double>(b);
    if (const auto* x = std::any_cast<std::int64_t>(&a)) return *x == std::any_cast<std::int64_t>(b);
    if (const auto* x = std::any_cast<int>(&a)) return *x == std::any_cast<int>(b);
    if (const auto* x = std::any_cast<bool>(&a)) return *x == std::any_cast<bool>(b);
    // A held type that is not tried above compares unequal, even with itself.
    return false;
}
} // namespace

void ScrollList::Awake()
{
    if (!luaScriptName.empty()) {
        m_csCompObj = this;
        m_luaScriptObj = NewScriptTable(luaScriptName, *this, "ScrollList");
        // Without a valid table `m_luaUpdateChildren` stays empty, and the binding step fills the
        // items itself.
        if (m_luaScriptObj.IsValid())
            m_luaUpdateChildren = FetchScriptMethod<void(std::int32_t, engine::RectTransform*)>(
                m_luaScriptObj, "UpdateChildren");
    }
    engine::GameObject& go = GetGameObject();
    rectTransform = dynamic_cast<engine::RectTransform*>(&GetTransform());
    gridLayoutGroup = go.GetComponent<engine::GridLayoutGroup>();
    itemGroup = go.GetComponent<engine::ToggleGroup>();
    // Selection belongs to the list: an item's toggle may go off without another coming on
    // (the selected index scrolled away), or the tap on it next would be swallowed.
    if (auto* group = itemGroup.Get()) group->allowSwitchOff = true;
    transformDriver = go.GetComponent<ScrollListDriver>();
    if (const engine::Transform* parent = GetTransform().Parent())
        scrollRect = parent->GetGameObject().GetComponent<engine::ScrollRect>();
    // A scene that names a template but holds no items yet gets them made now.
    if (mItemRender && rectTransform->ChildCount() == 0) {
        // CreateChildren asks for the set-up once the clones exist, so the call further down
        // serves items already in the scene.
        CreateChildren();
        return;
    }
    StartDoInitChildren();
}

void ScrollList::OnEnable()
{
    // A set-up asked for while the object was inactive (or stopped by its deactivation).
    if (m_initWanted && !m_initTask.IsRunning()) m_initTask = StartTask(InitChildren(), "InitChildren");
}

void ScrollList::OnDestroy()
{
    // The listener captures this list and sits on the parent's ScrollRect, which can outlive it.
    if (auto* view = scrollRect.Get()) view->onValueChanged().RemoveListener({this});
    m_luaUpdateChildren = {};
    m_luaScriptObj.Release();
}

ScrollList::Grid ScrollList::ReadGrid() const
{
    const engine::GridLayoutGroup* grid = gridLayoutGroup.Get();
    // A missing grid reads as one fixed column, so the list counts as vertical and `cc` is 1.
    if (grid == nullptr) return {1, {}, {}, false, true};
    return {grid->GetConstraintCount(), grid->GetCellSize(), grid->GetSpacing(),
            grid->GetStartAxis() == engine::GridLayoutGroup::Axis::Vertical,
            grid->GetConstraint() == engine::GridLayoutGroup::Constraint::FixedColumnCount};
}

void ScrollList::SetItemRender(engine::GameObject* itemTemplate)
{
    mItemRender = itemTemplate;
    CreateChildren();
}

void ScrollList::SetViewRowOrCol(std::int32_t rows)
{
    // The number of clones depends on the rows, so the items are made anew, even when the value is
    // unchanged.
    mViewRowOrCol = rows;
    CreateChildren();
}

void ScrollList::CreateChildren()
{
    engine::World& world = GetWorld();
    // The destruction has to be immediate: the loop ends only when the child count drops, and
    // SetUp later records whatever children it finds.
    while (rectTransform->ChildCount() > 0)
        world.DestroyImmediate(&rectTransform->GetChild(rectTransform->ChildCount() - 1)->GetGameObject());
    // The items are gone: nothing may recycle or highlight them until the next set-up.
    children.clear();
    m_recorded.clear();
    lastItem = {};
    // Makes the next SetUp run the grid and record places for the new clones.
    hasInit = false;
    const engine::GameObject* original = mItemRender.Get();
    if (original == nullptr) return;
    // SetUp switched the grid off after the last placement; the new clones need it again.
    if (auto* grid = gridLayoutGroup.Get()) grid->SetEnabled(true);
    const Grid g = ReadGrid();
    // One spare row fills the edge while another scrolls out: 3 columns and 4 rows give 3 * (4 +
    // 1) = 15 clones.
    mViewCount = g.cc * (mViewRowOrCol + 1);
    for (int i = 0; i < mViewCount; ++i) {
        engine::GameObject& clone = world.Instantiate(*original, rectTransform);
        if (clone.GetComponent<ScrollListItem>() == nullptr) {
            KSV::Log::Error("Error ScrollList:Item must has SelectableItem Component!", "ScrollList");
            world.DestroyImmediate(&clone);
            // With the template cleared, the nested call removes the remaining clones and ends at
            // its null check instead of failing again.
            mItemRender = {};
            CreateChildren();
            return;
        }
        auto& rect = static_cast<engine::RectTransform&>(clone.GetTransform());
        // The first clone sets the cell size for all of them.
        if (i == 0)
            if (auto* grid = gridLayoutGroup.Get()) grid->SetCellSize(rect.Size());
        clone.SetName(GetGameObject().Name() + "_Item" + std::to_string(i));
        clone.GetTransform().SetLocalScale({1, 1, 1});
        clone.GetTransform().SetLocalPosition({0, 0, 0});
        // A template kept hidden in the scene gives hidden clones; the grid places active ones.
        clone.SetActive(true);
    }
    // Reads the grid afresh, since `g` was taken before the first clone set the cell size.
    ResizeList();
    StartDoInitChildren();
}

void ScrollList::ResizeList()
{
    // With 2 columns, 3 rows, cells of 100 x 50, spacing 10 and a horizontal start axis, the step
    // is 110 x 60, the view count 2 * 4 = 8 and `n` 4, so the scroll size is 220 x 180 and the
    // content size 220 x 240, one row more.
    const Grid g = ReadGrid();
    const int rows = mViewRowOrCol;
    mViewCount = g.cc * (rows + 1);
    const engine::Vector2 step{g.cell.x + g.sp.x, g.cell.y + g.sp.y};
    // A constraint count of 0 would otherwise divide by zero.
    const int n = g.cc == 0 ? 0 : mViewCount / g.cc;
    if (g.verticalAxis) {
        mScrollSize = {step.x * static_cast<float>(rows), step.y * static_cast<float>(g.cc)};
        mContentSize = {step.x * static_cast<float>(n), step.y * static_cast<float>(g.cc)};
    } else {
        mScrollSize = {step.x * static_cast<float>(g.cc), step.y * static_cast<float>(rows)};
        mContentSize = {step.x * static_cast<float>(g.cc), step.y * static_cast<float>(n)};
    }
    ApplyContentSize();
}

void ScrollList::ApplyContentSize()
{
    if (auto* driver = transformDriver.Get()) driver->StartChange();
}

void ScrollList::StartDoInitChildren()
{
    // Set before the early return, so that OnEnable or the running task can still pick the request
    // up.
    m_initWanted = true;
    // One pending set-up at most: it ends with a full reset of the data current by then.
    if (m_initTask.IsRunning() || !GetGameObject().ActiveInHierarchy()) return;
    m_initTask = StartTask(InitChildren(), "InitChildren");
}

engine::Task ScrollList::InitChildren()
{
    do { // again when the set-up itself asked for one (a script assigned data while bound)
        co_await engine::WaitForSeconds{0.01};
        // Cleared before SetUp, so a request made during it sets the flag again and the loop goes
        // round; clearing it afterwards would lose that request.
        m_initWanted = false;
        SetUp();
    } while (m_initWanted);
}

void ScrollList::SetUp()
{
    // Skipped when only the data changed: scrolling may have moved the items since, and recording
    // them again would take those places for the grid's own.
    if (!hasInit) {
        // The grid places the items one last time, whatever the frame has done so far.
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rectTransform);
        // An enabled grid would put the items back in its own order and undo the moves of the
        // recycle step.
        if (auto* grid = gridLayoutGroup.Get()) grid->SetEnabled(false);
        gridLayoutPos = rectTransform->AnchoredPosition();
        gridLayoutSize = rectTransform->SizeDelta();
        // Items placed in the scene did not pass through CreateChildren, so the count is worked
        // out here too.
        mViewCount = ReadGrid().cc * (mViewRowOrCol + 1);
        m_recorded.clear();
        RegisterScrollHandler();
        for (int i = 0; i < rectTransform->ChildCount(); ++i) {
            auto* child = static_cast<engine::RectTransform*>(rectTransform->GetChild(i));
            if (auto* item = child->GetGameObject().GetComponent<ScrollListItem>())
                item->Initialize(itemGroup.Get(), [this](std::int32_t index) { ItemSelectCallback(index); });
            // Recycling changes both position and sibling order, and ResetAll restores them from
            // here. A child without a ScrollListItem is recorded as well, as it also fills a cell.
            m_recorded.push_back({child, child->AnchoredPosition(), i});
        }
        hasInit = true;
    }
    ResetAll();
}

void ScrollList::RegisterScrollHandler()
{
    if (!scrollRect)
        if (const engine::Transform* parent = GetTransform().Parent())
            scrollRect = parent->GetGameObject().GetComponent<engine::ScrollRect>();
    engine::ScrollRect* view = scrollRect.Get();
    // SetUp comes here again after each re-creation of the items; a second listener would run the
    // recycle step twice per scroll event.
    if (view == nullptr || m_scrollHandlerAdded) return;
    view->onValueChanged().AddListener([this](engine::Vector2) { UpdateChildren(); }, {this});
    m_scrollHandlerAdded = true;
}

void ScrollList::SetSelectedIndex(std::int32_t index)
{
    if (index == mSelectedIndex) return;
    if (ScrollListItem* last = lastItem.Get()) last->SetIsSelected(false);
    mSelectedIndex = index;
    // Tells the coming ResetAll to keep this choice instead of going back to index 0.
    m_selectedWhilePending = m_initWanted;
    // Null when the index is scrolled out of view; the binding step highlights the item once it
    // shows that index.
    lastItem = GetScrollItemByIndex(index);
    if (ScrollListItem* item = lastItem.Get()) item->SetIsSelected(true);
    // Raised last, so a listener already sees the new index and highlight.
    m_OnChange->Invoke(index);
}

ScrollListItem* ScrollList::GetScrollItemByIndex(std::int32_t index) const
{
    for (const auto& entry : children) {
        const engine::RectTransform* rect = entry.Get();
        // An item hidden past the end of the data may still hold the index it showed before.
        if (rect == nullptr || !rect->GetGameObject().ActiveSelf()) continue;
        if (auto* item = rect->GetGameObject().GetComponent<ScrollListItem>(); item && item->Index() == index)
            return item;
    }
    return nullptr;
}

ScrollListData ScrollList::SelectedItem() const
{
    // -1 stands for no selection and gives no warning.
    if (mSelectedIndex == -1) return nullptr;
    const std::size_t count = m_DataProvider ? m_DataProvider->size() : 0;
    if (mSelectedIndex < 0 || static_cast<std::size_t>(mSelectedIndex) >= count) {
        engine::LogWarning("ScrollList '" + Name() + "'.SelectedItem: the selected index " +
                           std::to_string(mSelectedIndex) + " is not inside the data (" +
                           std::to_string(count) + " items)");
        return nullptr;
    }
    return (*m_DataProvider)[static_cast<std::size_t>(mSelectedIndex)];
}

void ScrollList::SetSelectedItem(const std::any& item)
{
    // Stays -1, which clears the selection, when there is no data or no entry matches; empty
    // entries are passed over.
    std::int32_t found = -1;
    if (m_DataProvider)
        for (std::size_t i = 0; i < m_DataProvider->size(); ++i)
            if (const auto& entry = (*m_DataProvider)[i]; entry && SameData(*entry, item)) {
                found = static_cast<std::int32_t>(i);
                break;
            }
    SetSelectedIndex(found);
}

void ScrollList::SetDataProvider(std::shared_ptr<const DataList> data)
{
    if (!data) return;
    m_DataProvider = std::move(data);
    // A choice made for the earlier data does not carry over to the new set.
    m_selectedWhilePending = false;
    const auto count = static_cast<std::int32_t>(m_DataProvider->size());
    mItemCount = count;
    const std::int32_t rows = mViewRowOrCol;
    // With a scene default of 5 and 5 rows, 3 data items lower the rows to 2, and 10 items later
    // give min(9, 5) = 5 again.
    if (count <= rows || rows < mDefaultViewRowOrCol) {
        // A small data set lowers the rows; a later, larger one brings them back to the
        // scene's own count at most, never to one row per data item.
        mViewRowOrCol = rows < mDefaultViewRowOrCol ? std::min(count - 1, mDefaultViewRowOrCol) : count - 1;
        CreateChildren();
    }
    // CreateChildren asks for no set-up when there is no template; when it did ask, this request
    // joins the pending one.
    StartDoInitChildren();
}

} // namespace tilehost::host
