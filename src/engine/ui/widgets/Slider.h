#pragma once
// A value between `minValue` and `maxValue` (whole numbers when asked) set by pressing or
// dragging along the slider, in one of four directions. The fill rect stretches from the start
// to the value (or a filled image's amount follows it); the handle sits at the value.
// onValueChanged(value) follows every change.
#include "engine/scene/RectTransform.h"
#include "engine/ui/events/UIEvent.h"
#include "engine/ui/widgets/Selectable.h"
#include "engine/ui/widgets/SlideDirection.h"

namespace tilehost::engine {

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  public:
    using Direction = SlideDirection;

    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;

    Direction GetDirection() const { return m_direction; }
    void SetDirection(Direction d);
    float GetMinValue() const { return m_min; }
    void SetMinValue(float v);
    float GetMaxValue() const { return m_max; }
    void SetMaxValue(float v);
    bool GetWholeNumbers() const { return m_wholeNumbers; }
    void SetWholeNumbers(bool whole);
    float GetValue() const { return m_value; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float GetNormalizedValue() const;
    void SetNormalizedValue(float n);

    UIEvent<float>& onValueChanged() { return *m_onValueChanged; }
    const std::shared_ptr<UIEvent<float>>& OnValueChangedEvent() const { return m_onValueChanged; }

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override { data.useDragThreshold = false; }

  protected:
    void OnEnable() override;

  private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& data);
    int Axis() const { return SlideAxis(m_direction); }
    bool Reversed() const { return SlideReversed(m_direction); }

    Direction m_direction = Direction::LeftToRight;
    float m_min = 0, m_max = 1, m_value = 0;
    bool m_wholeNumbers = false;
    std::shared_ptr<UIEvent<float>> m_onValueChanged = std::make_shared<UIEvent<float>>();
};

} // namespace tilehost::engine
