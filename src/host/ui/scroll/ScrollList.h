#pragma once
// A virtualised list on a scroll view's content: it clones an item template just often enough
// to fill the visible rows (or columns) plus one spare, lets the grid layout place the clones
// once, and from then on moves a whole row from one edge to the other as it scrolls out,
// re-binding it to the next data indices and growing or shrinking the content by one row.
// Selection is kept by data index, not by item object.
//
// The list object also carries a GridLayoutGroup, a ToggleGroup and a ScrollListDriver; the
// ScrollRect sits on its parent, whose rect (pivot at its top-left corner) is the viewport.
// Every clone of the template carries a ScrollListItem. A script may take over binding with
// the table function "UpdateChildren"(self, index, itemTransform).
//
// Invariants once set up: `children` holds mViewCount entries; entry k shows data index
// realIndex - mViewCount + 1 + k; the first index is a multiple of the constraint count; items
// showing an index of mItemCount or more are inactive.
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/scene/RectTransform.h"
#include "engine/task/Task.h"
#include "engine/ui/events/UIEvent.h"
#include "host/bridge/LuaComponentAccessors.h"
#include "host/ui/scroll/ScrollListItem.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tilehost::engine {
class GameObject;
class GridLayoutGroup;
class ScrollRect;

} // namespace tilehost::engine

namespace tilehost::host {

class ScrollListDriver;

// Raised with the new selected index.
class OnListChangeEvent : public engine::UIEvent<std::int32_t> {};

class ScrollList : public engine::Behaviour, public LuaComponentAccessors<ScrollList> {
    friend class LuaComponentAccessors<ScrollList>;

  public:
    using LuaUpdateChildrenDelegate = lua::Callable<void(std::int32_t, engine::RectTransform*)>;
    using DataList = std::vector<ScrollListData>;

    std::string luaScriptName;
    std::int32_t mViewRowOrCol = 2;
    std::int32_t mDefaultViewRowOrCol = -1;
    std::int32_t mItemCount = 10;
    engine::Vector2 mContentSize;
    engine::Vector2 mScrollSize;
    engine::Handle<engine::GameObject> mItemRender; // the item template

    engine::GameObject* ItemRender() const { return mItemRender.Get(); }
    void SetItemRender(engine::GameObject* itemTemplate);
    std::int32_t ViewRowOrCol() const { return mViewRowOrCol; }
    void SetViewRowOrCol(std::int32_t rows);
    std::int32_t SelectedIndex() const { return mSelectedIndex; }
    void SetSelectedIndex(std::int32_t index);
    // The selected data item; none (with a warning) when the index is not inside the data.
    ScrollListData SelectedItem() const;
    // Selects the first data item equal to `item`, or nothing (-1).
    void SetSelectedItem(const std::any& item);
    const std::shared_ptr<const DataList>& DataProvider() const { return m_DataProvider; }
    void SetDataProvider(std::shared_ptr<const DataList> data);
    // Copies any list into the data list.
    template <class T> void SetDataProvider(const std::vector<T>& source);
    engine::Vector2 ContentSize() const { return mContentSize; }
    engine::Vector2 ScrollSize() const { return mScrollSize; }
    const std::shared_ptr<OnListChangeEvent>& OnChange() const { return m_OnChange; }

    // Re-binds every item from the first data item and scrolls back to the start.
    void ResetAll();
    // Sets the items up (again) 0.01 seconds from now; one set-up is pending at most.
    void StartDoInitChildren();

    // Read-only views for tests and tools.
    int ViewCount() const { return mViewCount; }
    int RealIndex() const { return realIndex; }
    bool HasInit() const { return hasInit; }
    const std::vector<engine::Handle<engine::RectTransform>>& Children() const { return children; }
    ScrollListItem* GetScrollItemByIndex(std::int32_t index) const;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

  private:
    struct Grid {
        int cc;
        engine::Vector2 cell, sp;
        bool verticalAxis; // start axis vertical: a horizontal list for the sizes
        bool fixedColumns; // constraint: a vertical list for the recycle step
    };
    Grid ReadGrid() const;
    void CreateChildren();
    void ResizeList();
    engine::Task InitChildren();
    void SetUp();
    void RegisterScrollHandler();
    void UpdateChildren();                                                // the recycle step
    bool RecycleOnce(bool vertical, bool forward, const Grid& g);         // one row; false when none
    void UpdateChildren(std::int32_t index, engine::RectTransform& item); // the binding step
    void ItemSelectCallback(std::int32_t index) { SetSelectedIndex(index); }
    void ApplyContentSize();
    void RebuildChildren();

    lua::ScriptTable m_luaScriptObj;
    engine::Handle<engine::Object> m_csCompObj;
    LuaUpdateChildrenDelegate m_luaUpdateChildren;
    std::int32_t mViewCount = 0;
    engine::RectTransform* rectTransform = nullptr;
    engine::Handle<engine::GridLayoutGroup> gridLayoutGroup;
    engine::Handle<engine::ScrollRect> scrollRect;
    engine::Handle<ScrollListDriver> transformDriver;
    bool hasInit = false;
    std::vector<engine::Handle<engine::RectTransform>> children;
    engine::Vector2 startPosition;
    std::int32_t realIndex = -1;
    std::int32_t mSelectedIndex = -1;
    std::shared_ptr<const DataList> m_DataProvider;
    engine::Vector2 gridLayoutSize, gridLayoutPos;
    engine::Handle<engine::ToggleGroup> itemGroup;
    // Each item as the grid placed it at set-up, in recording order.
    struct RecordedChild {
        engine::Handle<engine::RectTransform> rect;
        engine::Vector2 anchoredPosition;
        int siblingIndex;
    };
    std::vector<RecordedChild> m_recorded;
    std::shared_ptr<OnListChangeEvent> m_OnChange = std::make_shared<OnListChangeEvent>();
    engine::Handle<ScrollListItem> lastItem;

    bool m_initWanted = false; // a set-up is pending (started, or waiting for activation)
    engine::TaskHandle m_initTask;
    bool m_scrollHandlerAdded = false;   // the recycle step listens to the scroll view
    bool m_selectedWhilePending = false; // a selection made after the data, before its set-up
};

template <class T> void ScrollList::SetDataProvider(const std::vector<T>& source)
{
    auto data = std::make_shared<DataList>();
    data->reserve(source.size());
    for (const T& item : source)
        data->push_back(std::make_shared<const std::any>(item));
    SetDataProvider(std::move(data));
}

} // namespace tilehost::host
