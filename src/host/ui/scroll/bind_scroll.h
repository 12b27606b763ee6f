#pragma once
namespace tilehost::lua {
class Registry;
}
namespace tilehost::host {
// Script surface of the virtualised scroll list: ScrollList, ScrollListItem, OnListChangeEvent.
void BindScroll(lua::Registry& r);
} // namespace tilehost::host
