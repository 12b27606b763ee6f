#pragma once
// A bar with a handle whose length is `size` (0..1 of the bar) and whose place is `value`
// (0..1), dragged along one of four directions, in `numberOfSteps` steps when above 1.
// onValueChanged(value) follows every change; a scroll rect drives and follows its bars.
#include "engine/scene/RectTransform.h"
#include "engine/ui/events/UIEvent.h"
#include "engine/ui/widgets/Selectable.h"
#include "engine/ui/widgets/SlideDirection.h"

namespace tilehost::engine {

class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
  public:
    using Direction = SlideDirection;

    Handle<RectTransform> handleRect;

    Direction GetDirection() const { return m_direction; }
    void SetDirection(Direction d);
    float GetValue() const { return m_value; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float GetSize() const { return m_size; }
    void SetSize(float size); // clamped to 0..1
    int GetNumberOfSteps() const { return m_steps; }
    void SetNumberOfSteps(int steps); // 0..11; 0 and 1 mean continuous

    UIEvent<float>& onValueChanged() { return *m_onValueChanged; }
    const std::shared_ptr<UIEvent<float>>& OnValueChangedEvent() const { return m_onValueChanged; }

    void OnInitializePotentialDrag(PointerEventData& data) override { data.useDragThreshold = false; }
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

  protected:
    void OnEnable() override;

  private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& data);
    int Axis() const { return SlideAxis(m_direction); }
    bool Reversed() const { return SlideReversed(m_direction); }

    Direction m_direction = Direction::LeftToRight;
    float m_value = 0, m_size = 0.2f;
    int m_steps = 0;
    Vector2 m_grabOffset;
    std::shared_ptr<UIEvent<float>> m_onValueChanged = std::make_shared<UIEvent<float>>();
};

} // namespace tilehost::engine
