// The scroll list's component classes and their scene fields.
#include "engine/scene/ComponentRegistry.h"
#include "host/ui/scroll/ScrollList.h"
#include "host/ui/scroll/ScrollListItem.h"
#include "host/ui/scroll/TransformDriver.h"

namespace tilehost::host {

// Ties each component name to its class, the components it requires and the members filled from a
// scene.
void RegisterScrollComponents(engine::ComponentRegistry& registry)
{
    // ScrollList below requires this component by the same string, so the two must change
    // together.
    registry.Register<ScrollListDriver>("Components.ScrollListDriver")
        .Application()
        .DisallowMultiple()
        .Requires("RectTransform");
    // Initialize looks for this toggle on the item's own object and adds one if it finds none.
    registry.Register<ScrollListItem>("Components.ScrollListItem")
        .Application()
        .DisallowMultiple()
        .Requires("RectTransform")
        .Requires("UI.Toggle")
        .Field("luaScriptName", &ScrollListItem::luaScriptName);
    // The grid, the toggle group and the driver are required because Awake looks for them on this
    // object; the ScrollRect is not listed, as it is looked up on the parent.
    registry.Register<ScrollList>("Components.ScrollList")
        .Application()
        .DisallowMultiple()
        .Requires("RectTransform")
        .Requires("UI.GridLayoutGroup")
        .Requires("UI.ToggleGroup")
        .Requires("Components.ScrollListDriver")
        .Field("luaScriptName", &ScrollList::luaScriptName)
        .Field("mViewRowOrCol", &ScrollList::mViewRowOrCol)
        .Field("mDefaultViewRowOrCol", &ScrollList::mDefaultViewRowOrCol)
        .Field("mItemCount", &ScrollList::mItemCount)
        .Field("mContentSize", &ScrollList::mContentSize)
        .Field("mScrollSize", &ScrollList::mScrollSize)
        .Field("mItemRender", &ScrollList::mItemRender);
}

} // namespace tilehost::host
