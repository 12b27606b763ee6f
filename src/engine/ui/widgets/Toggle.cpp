/*
 * Flips toggles and keeps a group to at most one on. Clicks, submits and setters meet in
 * Toggle::Set, which stores the state, consults the group, then fades the graphic and notifies.
 * The group calls back into Set on the other toggles, so both sides rely on the new state being
 * stored first. A toggle is in the group's list only while enabled; a disabled one keeps its state
 * but isn't counted.
 */
#include "engine/ui/widgets/Toggle.h"

#include <algorithm>

namespace tilehost::engine {

void Toggle::SetGraphic(Graphic* graphic)
{
    m_graphic = graphic;
    PlayEffect(true);
}

void Toggle::SetGroup(ToggleGroup* group)
{
    if (ToggleGroup* old = m_group.Get()) old->UnregisterToggle(*this);
    m_group = group;
    // A disabled toggle joins later, from OnEnable.
    if (group != nullptr && IsActiveAndEnabled()) {
        group->RegisterToggle(*this);
        if (m_isOn) group->NotifyToggleOn(*this);
    }
}

void Toggle::Set(bool on, bool notify)
{
    if (m_isOn == on) return;
    // Stored before the group is consulted: when B turns on, A's nested Set(false) finds B on
    // through AnyTogglesOn and stays off. A's listeners thus hear false before B's hear true.
    m_isOn = on;
    ToggleGroup* group = m_group.Get();
    if (group != nullptr && group->IsActiveAndEnabled() && IsActiveAndEnabled()) {
        // This toggle already counts as off here, so finding none on means it was the last one,
        // and it is put back.
        if (m_isOn || (!group->AnyTogglesOn() && !group->allowSwitchOff)) {
            m_isOn = true;
            group->NotifyToggleOn(*this, notify);
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    // The group kept the last toggle on: nothing changed, nothing to report.
    if (notify && m_isOn == on) m_onValueChanged->Invoke(m_isOn);
}

void Toggle::PlayEffect(bool instant)
{
    if (Graphic* g = m_graphic.Get()) g->CrossFadeAlpha(m_isOn ? 1.0f : 0.0f, instant ? 0 : 0.1f, true);
}

void Toggle::InternalToggle()
{
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!m_isOn);
}

void Toggle::OnPointerClick(PointerEventData& data)
{
    if (data.button == PointerEventData::InputButton::Left) InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&)
{
    InternalToggle();
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    if (ToggleGroup* group = m_group.Get()) {
        group->RegisterToggle(*this);
        // Enabling a toggle that is on turns off the others in an active group, so the latest one
        // enabled wins.
        if (m_isOn && group->IsActiveAndEnabled()) group->NotifyToggleOn(*this);
    }
    PlayEffect(true);
}

void Toggle::OnDisable()
{
    if (ToggleGroup* group = m_group.Get()) group->UnregisterToggle(*this);
    Selectable::OnDisable();
}

void Toggle::Start()
{
    PlayEffect(true);
}

void ToggleGroup::RegisterToggle(Toggle& toggle)
{
    for (const auto& h : m_toggles)
        if (h.Get() == &toggle) return;
    m_toggles.emplace_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle)
{
    // Null handles are swept out on the same pass.
    std::erase_if(m_toggles, [&toggle](const auto& h) { return h.Get() == &toggle || h.IsNull(); });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify)
{
    if (!notify) {
        // No listener runs, so the list stays as it is: no copy (lists turn items on quietly
        // as they scroll).
        for (std::size_t i = 0; i < m_toggles.size(); ++i)
            if (Toggle* t = m_toggles[i].Get(); t != nullptr && t != &toggle) t->SetIsOnWithoutNotify(false);
        return;
    }
    // Listeners may register or unregister toggles, which would invalidate iterators into
    // m_toggles, so the loop walks a copy and checks each handle as it gets there.
    for (const auto& h : std::vector<Handle<Toggle>>(m_toggles)) {
        Toggle* t = h.Get();
        if (t == nullptr || t == &toggle) continue;
        t->SetIsOn(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const
{
    return GetFirstActiveToggle() != nullptr;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const
{
    std::vector<Toggle*> on;
    for (const auto& h : m_toggles)
        if (Toggle* t = h.Get(); t && t->GetIsOn()) on.push_back(t);
    return on;
}

// Registration order decides which one is first.
Toggle* ToggleGroup::GetFirstActiveToggle() const
{
    auto on = ActiveToggles();
    return on.empty() ? nullptr : on.front();
}

void ToggleGroup::SetAllTogglesOff(bool notify)
{
    const bool allowed = allowSwitchOff;
    // Otherwise Set would turn the last toggle straight back on.
    allowSwitchOff = true;
    for (const auto& h : std::vector<Handle<Toggle>>(m_toggles))
        if (Toggle* t = h.Get()) notify ? t->SetIsOn(false) : t->SetIsOnWithoutNotify(false);
    allowSwitchOff = allowed;
}

void ToggleGroup::EnsureValidState()
{
    // Null handles go first, so that front() below refers to a toggle.
    std::erase_if(m_toggles, [](const auto& h) { return h.IsNull(); });
    if (!allowSwitchOff && !AnyTogglesOn() && !m_toggles.empty()) {
        m_toggles.front()->SetIsOn(true);
        NotifyToggleOn(*m_toggles.front().Get());
    }
    // Several can be on when their states were set while the group was inactive; the earliest
    // registered stays on.
    auto on = ActiveToggles();
    if (on.size() > 1) NotifyToggleOn(*on.front());
}

} // namespace tilehost::engine
