#pragma once
// An on/off selectable: a click flips `isOn` and raises onValueChanged(isOn); its `graphic`
// (the check mark) shows only while on, fading or at once. In a ToggleGroup at most one toggle
// is on: turning one on turns the others off, and unless the group allows switching off the
// last one on stays on.
#include "engine/ui/events/UIEvent.h"
#include "engine/ui/widgets/Selectable.h"

namespace tilehost::engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
  public:
    enum class ToggleTransition { None = 0, Fade = 1 };

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    Graphic* GetGraphic() const { return m_graphic.Get(); }
    void SetGraphic(Graphic* graphic);
    Handle<Graphic> GraphicRef() const { return m_graphic; } // scene fields
    void SetGraphicRef(Handle<Graphic> graphic) { SetGraphic(graphic.Get()); }
    Handle<ToggleGroup> GroupRef() const { return m_group; }
    void SetGroupRef(Handle<ToggleGroup> group) { SetGroup(group.Get()); }

    bool GetIsOn() const { return m_isOn; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    ToggleGroup* GetGroup() const { return m_group.Get(); }
    void SetGroup(ToggleGroup* group);

    UIEvent<bool>& onValueChanged() { return *m_onValueChanged; }
    const std::shared_ptr<UIEvent<bool>>& OnValueChangedEvent() const { return m_onValueChanged; }

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit(BaseEventData& data) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void PlayEffect(bool instant);
    void InternalToggle();

    bool m_isOn = false;
    Handle<Graphic> m_graphic;
    Handle<ToggleGroup> m_group;
    std::shared_ptr<UIEvent<bool>> m_onValueChanged = std::make_shared<UIEvent<bool>>();
};

class ToggleGroup : public Behaviour {
  public:
    bool allowSwitchOff = false;

    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    // Turns every toggle of the group but `toggle` off.
    void NotifyToggleOn(Toggle& toggle, bool notify = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool notify = true);
    // With switching off not allowed: exactly one toggle on (the first, when none was).
    void EnsureValidState();

  protected:
    void Start() override { EnsureValidState(); }

  private:
    std::vector<Handle<Toggle>> m_toggles;
};

} // namespace tilehost::engine
