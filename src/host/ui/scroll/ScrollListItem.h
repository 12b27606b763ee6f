#pragma once
// The component on every item object of a ScrollList: the data index and data item the list
// bound to it, its selection state, and its toggle, whose turning on reports the index to the
// list. Each change reaches the item's own script as "OnInit", "OnSelectChange", "OnData" and
// "OnDestroy", each called with the item's table first.
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/ui/widgets/Toggle.h"
#include "host/bridge/LuaComponentAccessors.h"
#include "host/bridge/ScriptTables.h"
#include "lua/Callable.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tilehost::engine {
class ComponentRegistry;
}

namespace tilehost::host {

// One data item of a list, shared between the list and the items showing it, so binding an
// item copies a pointer and allocates nothing. An empty pointer is no data.
using ScrollListData = std::shared_ptr<const std::any>;

class ScrollListItem : public engine::Behaviour, public LuaComponentAccessors<ScrollListItem> {
    friend class LuaComponentAccessors<ScrollListItem>;

  public:
    using OnChangeDelegate = std::function<void(std::int32_t)>;
    using LuaCallbackDelegate = lua::Callable<void()>;
    using LuaCallbackBoolDelegate = lua::Callable<void(bool)>;

    std::string luaScriptName;

    // Joins the item to the list: `onChange` hears the item's index when its toggle turns on.
    void Initialize(engine::ToggleGroup* group, OnChangeDelegate onChange);

    std::int32_t Index() const { return m_Index; }
    void SetIndex(std::int32_t index) { m_Index = index; }
    const ScrollListData& Data() const { return m_Data; }
    // Stores the item and tells the script, also when it is the same item again.
    void SetData(ScrollListData data);
    bool IsSelected() const { return m_IsSelected; }
    // A change moves the toggle along (without its notification) and tells the script.
    void SetIsSelected(bool selected);

    engine::Toggle* toggle() const { return m_toggle.Get(); }
    engine::ToggleGroup* toggleGroup() const { return m_toggleGroup.Get(); }

  protected:
    void Awake() override;
    void OnDestroy() override;
    virtual void OnInit();
    virtual void OnSelectChange();
    virtual void OnData();

  private:
    void onValueChanged(bool isOn);

    OnChangeDelegate m_OnChange;
    engine::Handle<engine::Toggle> m_toggle;
    engine::Handle<engine::ToggleGroup> m_toggleGroup;
    lua::ScriptTable m_luaScriptObj;
    engine::Handle<engine::Object> m_csCompObj;
    LuaCallbackDelegate m_luaOnInit;
    LuaCallbackBoolDelegate m_luaOnSelectChange;
    LuaCallbackDelegate m_luaOnData;
    LuaCallbackDelegate m_luaOnDestroy;
    std::int32_t m_Index = -1;
    ScrollListData m_Data;
    bool m_IsSelected = false;
};

void RegisterScrollComponents(engine::ComponentRegistry& registry);

} // namespace tilehost::host
