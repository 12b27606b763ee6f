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
// Unwraps a shared data item into the untyped value handed to scripts. A null pointer becomes an
// empty std::any, which Convert<std::any>::Push turns into nil, so callers need no null check of
// their own.
std::any DataValue(const ScrollListData& data)
{
    return data ? *data : std::any{};
}

// Stores each lua::ScriptValue itself inside a std::any instead of converting it to a number,
// string or list. When the item is read back, Convert<std::any>::Push finds the ScriptValue and
// pushes the value it refers to, so a table given as an item comes back as that same table and not
// as a copy. Order is kept: the first value becomes item 0.
std::shared_ptr<const ScrollList::DataList> DataListOf(const std::vector<lua::ScriptValue>& values)
{
    auto list = std::make_shared<ScrollList::DataList>();
    list->reserve(values.size());
    for (const auto& value : values)
        list->push_back(std::make_shared<const std::any>(value));
    return list;
}

// Builds a new vector on each call, so a script reading DataProvider gets a snapshot: adding to or
// removing from that array leaves the list as it is until the script assigns the property again. A
// null provider gives an empty vector rather than nil, and a null item inside the data becomes nil
// at its position.
std::vector<std::any> DataValues(const ScrollList& list)
{
    std::vector<std::any> values;
    if (const auto& data = list.DataProvider())
        for (const auto& item : *data)
            values.push_back(DataValue(item));
    return values;
}
} // namespace

// Each Doc call describes the member registered just before it, so the two must move together.
// Where Doc has two strings, the first names the parameters, with a callback's own arguments in
// brackets, and the second is the summary. Lambdas stand in where a member's C++ type has to be
// adapted for scripts.
void BindScroll(lua::Registry& r)
{
    using Event = OnListChangeEvent;
    using Callback = lua::HostCallback<void(std::int32_t)>;
    // Members of the UIEvent base, taken through the event's own class.
    r.Class<Event>("Components.OnListChangeEvent")
        .Method("AddListener", [](Event& e, Callback c) { e.AddCallback(std::move(c)); })
        .Doc("callback(index)", "adds a function called with the new selected index")
        .Method("RemoveListener", [](Event& e, const Callback& c) { return e.RemoveCallback(c); })
        .Doc("callback(index)", "removes a function added before; true when it was there")
        .Method("RemoveAllListeners", [](Event& e) { e.RemoveAllListeners(); })
        .Doc("removes every function")
        .Method("GetListenerCount", [](const Event& e) { return e.GetListenerCount(); })
        .Doc("the number of functions added")
        .Method("Invoke", [](const Event& e, std::int32_t index) { e.Invoke(index); })
        .Doc("index", "calls every function with the index");

    // Property entries run the list's getters and setters, so writing ViewRowOrCol or
    // SelectedIndex has their side effects, while Field entries name the data member directly and
    // run no setter. ItemCount and mItemCount reach the same member under two script names.
    // ContentSize, ScrollSize and OnChange are given no setter: a script adds listeners to the
    // OnChange event but does not replace it.
    r.Class<ScrollList>("Components.ScrollList")
        .Base<engine::Behaviour>()
        .Property("ItemRender", &ScrollList::ItemRender, &ScrollList::SetItemRender)
        .Doc("the item template the visible items are cloned from")
        .Property("ViewRowOrCol", &ScrollList::ViewRowOrCol, &ScrollList::SetViewRowOrCol)
        .Doc("the rows (or columns) of items kept; setting it makes the items again")
        .Field("DefaultViewRowOrCol", &ScrollList::mDefaultViewRowOrCol)
        .Doc("the rows (or columns) a larger data list brings ViewRowOrCol back to at most")
        .Field("ItemCount", &ScrollList::mItemCount)
        .Doc("the number of data items")
        .Field("mItemCount", &ScrollList::mItemCount)
        .Doc("the same as ItemCount")
        .Property("SelectedIndex", &ScrollList::SelectedIndex, &ScrollList::SetSelectedIndex)
        .Doc("the data index of the selected item, -1 for none")
        .Property(
            "SelectedItem", [](const ScrollList& l) { return DataValue(l.SelectedItem()); },
            &ScrollList::SetSelectedItem)
        .Doc("the selected data item (nil, with a warning, when the index is outside the data); setting it "
             "selects the first equal item")
        .Property("DataProvider", DataValues,
                  [](ScrollList& l, const std::optional<std::vector<lua::ScriptValue>>& values) {
                      // A nil from the script arrives as an empty optional and leaves the current
                      // provider in place. An empty array is still a value and installs an empty
                      // list, so a script clears the data with {} and not with nil.
                      if (values) l.SetDataProvider(DataListOf(*values));
                  })
        .Doc("the data items as an array; setting one re-binds the items (nil is ignored)")
        .Property("ContentSize", &ScrollList::ContentSize)
        .Doc("the size the item clones cover (the visible rows and the spare one)")
        .Property("ScrollSize", &ScrollList::ScrollSize)
        .Doc("the size the visible rows (or columns) of items cover")
        .Property("OnChange", &ScrollList::OnChange)
        .Doc("raised with the new selected index")
        .Method("ResetAll", &ScrollList::ResetAll)
        .Doc("re-binds every item from the first data item and scrolls back to the start")
        .Method("StartDoInitChildren", &ScrollList::StartDoInitChildren)
        .Doc("sets the items up again 0.01 seconds from now (one set-up pending at most)")
        .Field("luaScriptName", &ScrollList::luaScriptName)
        .Doc("the Lua class the component's script table is made from")
        .Property("scriptName", [](const ScrollList& l) { return l.scriptName(); })
        .Doc("the Lua class name the component was created for")
        .Property(
            "luaScriptObj", [](const ScrollList& l) { return l.luaScriptObj(); },
            [](ScrollList& l, lua::ScriptTable t) { l.SetLuaScriptObj(std::move(t)); })
        .Doc("the component's script table")
        .Property(
            "csCompObj", [](const ScrollList& l) { return l.csCompObj(); },
            [](ScrollList& l, engine::Object* o) { l.SetCsCompObj(o); })
        .Doc("the engine object that stands for the component: removing the component destroys it")
        .Method("IsKindOf", ScrollList::KindTest())
        .Doc("self, className", "whether self is an instance of the Lua class or of a class derived from it");

    r.Class<ScrollListItem>("Components.ScrollListItem")
        .Base<engine::Behaviour>()
        .Method("Initialize", &ScrollListItem::Initialize)
        .Doc("group, onChange(index)",
             "joins the item to a toggle group; onChange hears the item's index when its toggle turns on")
        .Property("Index", &ScrollListItem::Index, &ScrollListItem::SetIndex)
        .Doc("the data index the item shows, -1 for none")
        .Property(
            "Data", [](const ScrollListItem& i) { return DataValue(i.Data()); },
            [](ScrollListItem& i, const std::any& v) {
                // Here the value comes through Convert<std::any>::Get, so a Lua 5 is stored as a
                // std::int64_t, a string as a std::string and a table as a ScriptValue. A nil
                // gives an empty std::any, which is turned into a null pointer: the no-data state
                // that DataValue reads back as nil.
                i.SetData(v.has_value() ? std::make_shared<const std::any>(v) : nullptr);
            })
        .Doc("the data item the item shows; setting it tells the item's script (\"OnData\")")
        .Property("IsSelected", &ScrollListItem::IsSelected, &ScrollListItem::SetIsSelected)
        .Doc("whether the item is selected; a change moves its toggle and tells its script")
        .Field("luaScriptName", &ScrollListItem::luaScriptName)
        .Doc("the Lua class the component's script table is made from")
        .Property("scriptName", [](const ScrollListItem& i) { return i.scriptName(); })
        .Doc("the Lua class name the component was created for")
        .Property(
            "luaScriptObj", [](const ScrollListItem& i) { return i.luaScriptObj(); },
            [](ScrollListItem& i, lua::ScriptTable t) { i.SetLuaScriptObj(std::move(t)); })
        .Doc("the component's script table")
        .Property(
            "csCompObj", [](const ScrollListItem& i) { return i.csCompObj(); },
            [](ScrollListItem& i, engine::Object* o) { i.SetCsCompObj(o); })
        .Doc("the engine object that stands for the component: removing the component destroys it")
        .Method("IsKindOf", ScrollListItem::KindTest())
        .Doc("self, className", "whether self is an instance of the Lua class or of a class derived from it");
}

} // namespace tilehost::host
