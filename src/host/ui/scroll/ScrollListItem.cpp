/*
 * Ties one list item to its toggle and its optional script. Awake fetches the script's methods,
 * the list calls Initialize at set-up and then pushes index, selection and data as it binds the
 * item. A tap runs the other way, from the toggle through onValueChanged to the list's callback;
 * the list answers with SetIsSelected, which sets the toggle without notifying and so starts no
 * loop.
 */
#include "host/ui/scroll/ScrollListItem.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/widgets/Toggle.h"

namespace tilehost::host {

void ScrollListItem::Awake()
{
    if (luaScriptName.empty()) return;
    m_luaScriptObj = NewScriptTable(luaScriptName, *this, "ScrollListItem");
    if (!m_luaScriptObj.IsValid()) return;
    m_luaOnInit = FetchScriptMethod<void()>(m_luaScriptObj, "OnInit");
    m_luaOnSelectChange = FetchScriptMethod<void(bool)>(m_luaScriptObj, "OnSelectChange");
    m_luaOnData = FetchScriptMethod<void()>(m_luaScriptObj, "OnData");
    m_luaOnDestroy = FetchScriptMethod<void()>(m_luaScriptObj, "OnDestroy");
}

void ScrollListItem::OnDestroy()
{
    // The destructor runs after the script's OnDestroy, also when that throws, so the table is
    // still there during the call.
    struct ReleaseOnExit {
        ScrollListItem& self;
        ~ReleaseOnExit()
        {
            self.m_luaOnInit = {};
            self.m_luaOnSelectChange = {};
            self.m_luaOnData = {};
            self.m_luaScriptObj.Release();
        }
    } release{*this};
    // The local callable is gone before `release` lets go of the table.
    if (auto onDestroy = std::move(m_luaOnDestroy)) onDestroy();
}

void ScrollListItem::Initialize(engine::ToggleGroup* group, OnChangeDelegate onChange)
{
    m_OnChange = std::move(onChange);
    m_toggleGroup = group;
    engine::Toggle* own = GetGameObject().GetComponent<engine::Toggle>();
    if (own == nullptr) own = GetGameObject().AddComponent<engine::Toggle>();
    m_toggle = own;
    own->transition = engine::Selectable::Transition::None;
    // Keyed by this item, so a second set-up of the same items does not report twice.
    own->onValueChanged().RemoveListener({this});
    own->onValueChanged().AddListener([this](bool isOn) { onValueChanged(isOn); }, {this});
    own->SetGroup(group);
    // Comes last, so the script finds toggle and group in place; it runs again at each Initialize.
    OnInit();
}

void ScrollListItem::onValueChanged(bool isOn)
{
    // Turning off is not reported, as the list deselects the old item itself. The index is read at
    // the time of the tap, so a recycled item reports what it shows now.
    if (isOn && m_OnChange) m_OnChange(m_Index);
}

void ScrollListItem::SetData(ScrollListData data)
{
    m_Data = std::move(data);
    OnData();
}

void ScrollListItem::SetIsSelected(bool selected)
{
    if (selected == m_IsSelected) return;
    m_IsSelected = selected;
    // The toggle follows quietly: a toggle left on would swallow the next tap on this item.
    if (engine::Toggle* t = m_toggle.Get()) t->SetIsOnWithoutNotify(selected);
    OnSelectChange();
}

void ScrollListItem::OnInit()
{
    if (m_luaOnInit) m_luaOnInit();
}

void ScrollListItem::OnSelectChange()
{
    if (m_luaOnSelectChange) m_luaOnSelectChange(m_IsSelected);
}

void ScrollListItem::OnData()
{
    if (m_luaOnData) m_luaOnData();
}

} // namespace tilehost::host
