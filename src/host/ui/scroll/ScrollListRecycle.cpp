// The list's reset, its binding step and the recycle step that runs as the view scrolls.
#include "engine/scene/GameObject.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "host/ui/scroll/ScrollList.h"

namespace tilehost::host {

// Undoes all recycling: order, positions, content place and size go back to what SetUp recorded,
// and the items are bound again from index 0.
void ScrollList::ResetAll()
{
    realIndex = -1;
    children.clear();
    // The records run in ascending sibling order, so an item put in its place is not pushed out of
    // it by a later one.
    for (const RecordedChild& recorded : m_recorded)
        if (engine::RectTransform* rect = recorded.rect.Get()) rect->SetSiblingIndex(recorded.siblingIndex);
    for (int i = 0; i < rectTransform->ChildCount(); ++i) {
        auto* child = static_cast<engine::RectTransform*>(rectTransform->GetChild(i));
        child->GetGameObject().SetActive(i < mItemCount);
        for (const RecordedChild& recorded : m_recorded)
            if (recorded.rect.Get() == child) child->SetAnchoredPosition(recorded.anchoredPosition);
        children.emplace_back(child);
        UpdateChildren(static_cast<std::int32_t>(children.size()) - 1, *child);
    }
    rectTransform->SetAnchoredPosition(gridLayoutPos);
    rectTransform->SetSizeDelta(gridLayoutSize);
    // The next scroll event takes its direction from this restored position.
    startPosition = rectTransform->AnchoredPosition();
    // `realIndex` is the data index of the last entry: 8 children show 0 to 7, so it is 7.
    realIndex = static_cast<std::int32_t>(children.size()) - 1;
    ResizeList();
    // The highlighted item is the one now showing the selected index, not an item of before.
    lastItem = GetScrollItemByIndex(mSelectedIndex);
    // Index 4 chosen during the wait survives with 10 items, but with 3 items the list goes to 0.
    // OnChange is raised only if the index held so far differs.
    const bool keep = m_selectedWhilePending && mSelectedIndex >= 0 && mSelectedIndex < mItemCount;
    m_selectedWhilePending = false;
    SetSelectedIndex(keep ? mSelectedIndex : 0);
}

void ScrollList::UpdateChildren(std::int32_t index, engine::RectTransform& item)
{
    // A script function replaces the whole built-in binding: index, selection and data. ResetAll
    // may pass it an index past the data, for a hidden child.
    if (m_luaUpdateChildren) {
        m_luaUpdateChildren(index, &item);
        return;
    }
    if (index < 0 || index >= mItemCount) return;
    ScrollListItem* listItem = item.GetGameObject().GetComponent<ScrollListItem>();
    if (listItem == nullptr) return;
    listItem->SetIndex(index);
    if (!m_DataProvider) return;
    const bool selected = index == mSelectedIndex;
    listItem->SetIsSelected(selected);
    if (selected) lastItem = listItem;
    const auto slot = static_cast<std::size_t>(index);
    // `mItemCount` is a public field and may exceed the data, in which case the item gets an empty
    // pointer.
    listItem->SetData(slot < m_DataProvider->size() ? (*m_DataProvider)[slot] : nullptr);
}

void ScrollList::UpdateChildren()
{
    // Between a re-creation and its set-up `children` names items that are gone.
    if (!hasInit || children.empty() || rectTransform->ChildCount() < mViewCount) return;
    for (const auto& child : children)
        if (!child) return; // an item destroyed from outside: nothing to move until a reset
    const engine::Vector2 p = rectTransform->AnchoredPosition();
    const Grid g = ReadGrid();
    const bool vertical = g.fixedColumns;
    // Content moves up (y grows) or left (x falls) on the way to later data. An unchanged position
    // counts as backward.
    const bool forward = vertical ? p.y - startPosition.y > 0 : p.x - startPosition.x < 0;
    // A scroll of several rows in one event is caught up at once, a row per pass; every pass
    // moves realIndex toward an end of the data, so the passes end there at the latest.
    while (RecycleOnce(vertical, forward, g)) {
    }
    startPosition = p;
}

bool ScrollList::RecycleOnce(bool vertical, bool forward, const Grid& g)
{
    const auto count = static_cast<std::int32_t>(children.size());
    // Less than one full row cannot be moved, and `cc` below 1 would make a pass that moves
    // nothing.
    if (count < g.cc || g.cc < 1) return false;
    engine::ScrollRect* view = scrollRect.Get();
    if (view == nullptr) return false;
    const engine::Transform& viewport = view->GetTransform();
    // Both edges are read before any item moves, so the whole row is placed against the same
    // neighbours.
    const engine::Vector2 first = children.front().Get()->AnchoredPosition();
    const engine::Vector2 last = children.back().Get()->AnchoredPosition();
    auto world = [this](float x, float y) { return rectTransform->TransformPoint({x, y, 0}); };
    const engine::Vector3 origin = viewport.TransformPoint({0, 0, 0});
    const engine::Vector2 viewSize = static_cast<const engine::RectTransform&>(viewport).Size();

    if (forward) {
        // The last data index is already bound, so there is nothing further to bring in.
        if (realIndex >= mItemCount - 1) return false;
        // The row is gone once its far edge reaches the viewport's origin: with the first item at
        // y 0 and cells 50 high, the point tested is y -50 in the content.
        const bool gone = vertical ? world(first.x, first.y - g.cell.y).y >= origin.y
                                   : world(first.x + g.cell.x, first.y).x <= origin.x;
        if (!gone) return false;
        for (int i = 0; i < g.cc; ++i) {
            engine::RectTransform& item = *children[static_cast<std::size_t>(i)].Get();
            // Taken from the front one by one, the row keeps its inner order at the end.
            // `children` itself stays unchanged during the loop, so `i` keeps naming the right
            // item.
            item.SetAsLastSibling();
            const engine::Vector2 at = item.AnchoredPosition();
            // With the last row at y -180, cells 50 high and spacing 10, the row lands at -240.
            item.SetAnchoredPosition(vertical ? engine::Vector2{at.x, last.y - g.cell.y - g.sp.y}
                                              : engine::Vector2{last.x + g.cell.x + g.sp.x, at.y});
            // Counts on past the data to keep rows whole: with 3 columns, 10 items and `realIndex`
            // 8, index 9 is shown, 10 and 11 are hidden, and it ends at 11.
            ++realIndex;
            if (realIndex > mItemCount - 1)
                item.GetGameObject().SetActive(false);
            else
                UpdateChildren(realIndex, item);
        }
        (vertical ? mContentSize.y : mContentSize.x) += vertical ? g.cell.y + g.sp.y : g.cell.x + g.sp.x;
    } else {
        // realIndex + 1 - count is the first index shown; at 0 no earlier row exists.
        if (realIndex + 1 <= count) return false;
        // The last row has to lie past the viewport's far edge by the spacing before it may move
        // to the front.
        const bool beyond =
            vertical ? world(last.x, last.y).y < viewport.TransformPoint({0, -viewSize.y - g.sp.y, 0}).y
                     : world(last.x, last.y).x >= viewport.TransformPoint({viewSize.x + g.sp.x, 0, 0}).x;
        if (!beyond) return false;
        for (int j = 1; j <= g.cc; ++j) {
            engine::RectTransform& item = *children[static_cast<std::size_t>(count - j)].Get();
            // Taken from the back one by one, the row again keeps its inner order.
            item.SetAsFirstSibling();
            const engine::Vector2 at = item.AnchoredPosition();
            item.SetAnchoredPosition(vertical ? engine::Vector2{at.x, first.y + g.cell.y + g.sp.y}
                                              : engine::Vector2{first.x - g.cell.x - g.sp.x, at.y});
            // The item may have been hidden as a filler past the end of the data.
            item.GetGameObject().SetActive(true);
            // With 2 columns, 8 children and `realIndex` 9 the first index shown is 2, so `j` 1
            // binds 1 and `j` 2 binds 0.
            UpdateChildren(realIndex - count + 1 - j, item);
        }
        // Lowered only after the loop, whose index formula needs the old value.
        realIndex -= g.cc;
        (vertical ? mContentSize.y : mContentSize.x) -= vertical ? g.cell.y + g.sp.y : g.cell.x + g.sp.x;
    }
    ApplyContentSize();
    // The next pass reads the front and back of `children`, so they must match the new order
    // first.
    RebuildChildren();
    return true;
}

// Re-reads the entries from the sibling order, which the moves above keep equal to the data order.
void ScrollList::RebuildChildren()
{
    const auto count = std::min(children.size(), static_cast<std::size_t>(rectTransform->ChildCount()));
    for (std::size_t k = 0; k < count; ++k)
        children[k] = static_cast<engine::RectTransform*>(rectTransform->GetChild(static_cast<int>(k)));
}

} // namespace tilehost::host
