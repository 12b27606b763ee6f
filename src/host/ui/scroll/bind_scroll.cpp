// Script surface of the virtualised scroll list. From scripts a data provider is a Lua array
// whose elements the items see as the very values given.
#include "host/ui/scroll/bind_scroll.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/widgets/Toggle.h"
#include "host/ui/scroll/ScrollList.h"
#include "host/ui/scroll/ScrollListItem.h"
#include "lua/AnyValue.h"
#include "lua/HostCallback.h"
#include "lua/Registry.h"

namespace tilehost::host {

namespace {
std::any DataValue(const ScrollListData& data)
{
    return data ? *data : std::any{};
}

std::shared_ptr<const ScrollList::DataList> DataListOf(const std::vector<lua::ScriptValue>& values)
{
    auto list = std::make_shared<ScrollList::DataList>();
    list->reserve(values.size());
    for (const auto& value : values)
        list->push_back(std::make_shared<const std::any>(value));
    return list;
}

std::vector<std::any> DataValues(const ScrollList& list)
{
    std::vector<std::any> values;
    if (const auto& data = list.DataProvider())
        for (const auto& item : *data)
            values.push_back(DataValue(item));
    return values;
}
} // namespace

void BindScroll(lua::Registry& r)
{
    using Event = OnListChangeEvent;
    using Callback = lua::HostCallback<void(std::int32_t)>;
    // Members of the UIEvent base, taken through the event's own class.
    r.Class<Event>("Components.OnListChangeEvent")
        .Method("AddListener", [](Event& e, Callback c) { e.AddCallback(std::move(c)); })
        .Method("RemoveListener", [](Event& e, const Callback& c) { return e.RemoveCallback(c); })
        .Method("RemoveAllListeners", [](Event& e) { e.RemoveAllListeners(); })
        .Method("GetListenerCount", [](const Event& e) { return e.GetListenerCount(); })
        .Method("Invoke", [](const Event& e, std::int32_t index) { e.Invoke(index); });

    r.Class<ScrollList>("Components.ScrollList")
        .Base<engine::Behaviour>()
        .Property("ItemRender", &ScrollList::ItemRender, &ScrollList::SetItemRender)
        .Property("ViewRowOrCol", &ScrollList::ViewRowOrCol, &ScrollList::SetViewRowOrCol)
        .Field("DefaultViewRowOrCol", &ScrollList::mDefaultViewRowOrCol)
        .Field("ItemCount", &ScrollList::mItemCount)
        .Field("mItemCount", &ScrollList::mItemCount)
        .Property("SelectedIndex", &ScrollList::SelectedIndex, &ScrollList::SetSelectedIndex)
        .Property(
            "SelectedItem", [](const ScrollList& l) { return DataValue(l.SelectedItem()); },
            &ScrollList::SetSelectedItem)
        .Property("DataProvider", DataValues,
                  [](ScrollList& l, const std::optional<std::vector<lua::ScriptValue>>& values) {
                      if (values) l.SetDataProvider(DataListOf(*values));
                  })
        .Property("ContentSize", &ScrollList::ContentSize)
        .Property("ScrollSize", &ScrollList::ScrollSize)
        .Property("OnChange", &ScrollList::OnChange)
        .Method("ResetAll", &ScrollList::ResetAll)
        .Method("StartDoInitChildren", &ScrollList::StartDoInitChildren)
        .Field("luaScriptName", &ScrollList::luaScriptName)
        .Property("scriptName", [](const ScrollList& l) { return l.scriptName(); })
        .Property(
            "luaScriptObj", [](const ScrollList& l) { return l.luaScriptObj(); },
            [](ScrollList& l, lua::ScriptTable t) { l.SetLuaScriptObj(std::move(t)); })
        .Property(
            "csCompObj", [](const ScrollList& l) { return l.csCompObj(); },
            [](ScrollList& l, engine::Object* o) { l.SetCsCompObj(o); })
        .Method("IsKindOf", &ScrollList::IsKindOf);

    r.Class<ScrollListItem>("Components.ScrollListItem")
        .Base<engine::Behaviour>()
        .Method("Initialize", &ScrollListItem::Initialize)
        .Property("Index", &ScrollListItem::Index, &ScrollListItem::SetIndex)
        .Property(
            "Data", [](const ScrollListItem& i) { return DataValue(i.Data()); },
            [](ScrollListItem& i, const std::any& v) {
                i.SetData(v.has_value() ? std::make_shared<const std::any>(v) : nullptr);
            })
        .Property("IsSelected", &ScrollListItem::IsSelected, &ScrollListItem::SetIsSelected)
        .Field("luaScriptName", &ScrollListItem::luaScriptName)
        .Property("scriptName", [](const ScrollListItem& i) { return i.scriptName(); })
        .Property(
            "luaScriptObj", [](const ScrollListItem& i) { return i.luaScriptObj(); },
            [](ScrollListItem& i, lua::ScriptTable t) { i.SetLuaScriptObj(std::move(t)); })
        .Property(
            "csCompObj", [](const ScrollListItem& i) { return i.csCompObj(); },
            [](ScrollListItem& i, engine::Object* o) { i.SetCsCompObj(o); })
        .Method("IsKindOf", &ScrollListItem::IsKindOf);
}

} // namespace tilehost::host
