// The scroll list driven from Lua: a Lua array as data provider, item scripts that see their
// data as the values given, a list script that takes over binding, selection and its event.
#include "host/ui/scroll/ScrollListFixture.h"

namespace tilehost::test {
namespace {

class ScrollListScriptTest : public ScrollListFixture {
  protected:
    ScrollListScriptTest()
    {
        WriteBootstrap();
        WriteScript("RoomItem", R"(
local RoomItem = class("RoomItem", nil, "Components.ScrollListItem")
log = log or {}
function RoomItem:OnInit() table.insert(log, "init") end
function RoomItem:OnSelectChange(on)
    table.insert(log, "select " .. self.component.Index .. " " .. tostring(on))
end
function RoomItem:OnData()
    local room = self.component.Data
    table.insert(log, "data " .. self.component.Index .. " " .. room.name)
end
return RoomItem
)");
        WriteScript("HookList", R"(
local HookList = class("HookList", nil, "Components.ScrollList")
bound = {}
function HookList:UpdateChildren(index, item)
    table.insert(bound, index .. ":" .. item.gameObject.name)
end
return HookList
)");
    }

    std::string Eval(const std::string& expression)
    {
        return Env().Evaluate<std::string>("return tostring(" + expression + ")");
    }
};

TEST_F(ScrollListScriptTest, ALuaArrayBindsItemsThatSeeTheirOwnValues)
{
    Build(true, 3, 2, {0, 0}, "RoomItem");
    Env().SetGlobal("list", list);
    EXPECT_EQ(Eval("table.concat(log, ',')"), "init,init,init,init,init,init,init,init,init,select 0 true");
    Env().Run(R"(
        log = {}
        rooms = {}
        for i = 1, 30 do rooms[i] = {name = "room" .. (i - 1)} end
        changes = {}
        list.OnChange:AddListener(function(i) table.insert(changes, i) end)
        list.DataProvider = rooms
    )",
              "=test");
    Step(2, 1.0 / 60);
    EXPECT_EQ(Eval("#list.DataProvider"), "30");
    EXPECT_EQ(Eval("list.ItemCount"), "30");
    // Item 0 was highlighted by the first reset already; now each item gets its room.
    EXPECT_EQ(Eval("table.concat(log, ',', 1, 3)"), "data 0 room0,data 1 room1,data 2 room2");
    EXPECT_EQ(Eval("#log"), "9");
    EXPECT_EQ(Eval("list.SelectedItem == rooms[1]"), "true");
    Env().Run("list.SelectedItem = rooms[5]", "=test");
    EXPECT_EQ(Eval("list.SelectedIndex"), "4");
    EXPECT_EQ(Eval("table.concat(changes, ',')"), "4"); // the reset found 0 selected already
    EXPECT_EQ(Eval("list.SelectedItem.name"), "room4");
    // Setting the same data again calls OnData again; the same selection calls nothing.
    Env().Run(R"(
        log = {}
        local item = list.gameObject.transform:GetChild(0).gameObject:GetComponent("ScrollListItem")
        item.Data = item.Data
        item.IsSelected = item.IsSelected
    )",
              "=test");
    EXPECT_EQ(Eval("table.concat(log, ',')"), "data 0 room0");
    Env().Run("list.DataProvider = nil", "=test"); // ignored
    EXPECT_EQ(Eval("#list.DataProvider"), "30");
}

TEST_F(ScrollListScriptTest, ASelectionPastTheDataReadsNilWithAWarning)
{
    Build(true, 3, 2);
    Env().SetGlobal("list", list);
    Env().Run("list.DataProvider = {}", "=test");
    Step(2, 1.0 / 60);
    EXPECT_EQ(Eval("list.SelectedIndex"), "0");
    EXPECT_EQ(Eval("list.SelectedItem"), "nil");
    EXPECT_TRUE(Logged("is not inside the data (0 items)"));
}

TEST_F(ScrollListScriptTest, DataSetTwiceBeforeItsSetUpBindsOnceAndKeepsTheSelection)
{
    Build(true, 3, 2, {0, 0}, "RoomItem");
    Env().SetGlobal("list", list);
    Env().Run(R"(
        local function rooms(n) local t = {} for i = 1, n do t[i] = {name = "r" .. (i - 1)} end return t end
        list.DataProvider = rooms(20)
        list.DataProvider = rooms(30)
        list.SelectedIndex = 2
        log = {}
    )",
              "=test");
    Step(2, 1.0 / 60);
    EXPECT_EQ(Eval("#log"), "9"); // each item bound once, the highlight already where it belongs
    EXPECT_EQ(Eval("list.SelectedIndex"), "2");
    EXPECT_EQ(SelectedItems(), 1);
}

TEST_F(ScrollListScriptTest, AScriptHookReceivesEveryBindingIncludingPastTheData)
{
    Build(true, 3, 2, {0, 0}, {}, "HookList");
    Env().Run("bound = {}", "=test");
    SetData(7);
    Step(2, 1.0 / 60);
    EXPECT_EQ(Eval("table.concat(bound, ',')"),
              "0:List_Item0,1:List_Item1,2:List_Item2,3:List_Item3,4:List_Item4,5:List_Item5,"
              "6:List_Item6,7:List_Item7,8:List_Item8");
    EXPECT_EQ(Item(0)->Index(), -1); // left to the script
}

} // namespace
} // namespace tilehost::test
