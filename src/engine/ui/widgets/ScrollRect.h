#pragma once
// A scroll view: dragging (or the wheel) moves `content` inside `viewport` (or its own rect)
// along the allowed axes. Past the edges it stops (clamped), stretches with resistance and
// springs back over `elasticity` seconds (elastic), or goes on (unrestricted). After a drag the
// content keeps its velocity, slowed by `decelerationRate` per second (inertia). Timing uses
// unscaled frame time, so it follows the virtual clock of Engine::Step. onValueChanged gets the
// normalized position whenever the content moved or the bounds changed. Scroll bars, when set,
// show the visible part and move the content when they are dragged.
#include "engine/scene/Behaviour.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/events/EventHandlers.h"
#include "engine/ui/events/UIEvent.h"

#include <memory>

namespace tilehost::engine {

class Scrollbar;

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    Handle<RectTransform> content;
    Handle<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;
    // Bars that show the position and size of the visible part, and move the content when dragged.
    Handle<Scrollbar> horizontalScrollbar;
    Handle<Scrollbar> verticalScrollbar;

    Vector2 velocity() const { return m_velocity; }
    void SetVelocity(Vector2 v) { m_velocity = v; }
    void StopMovement() { m_velocity = {}; }

    // 0..1 per axis: (0, 0) shows the content's lower-left end, (1, 1) its upper-right end.
    Vector2 GetNormalizedPosition();
    void SetNormalizedPosition(Vector2 value);
    float GetHorizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float value) { SetNormalized(value, 0); }
    float GetVerticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value) { SetNormalized(value, 1); }

    UIEvent<Vector2>& onValueChanged() { return *m_onValueChanged; }
    const std::shared_ptr<UIEvent<Vector2>>& OnValueChangedEvent() const { return m_onValueChanged; }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;
    bool IsDragging() const { return m_dragging; }

  protected:
    void Awake() override;
    void OnDisable() override;
    void Update() override; // movement after drags, elastic return, change notification

  private:
    struct Bounds {
        Vector2 min, max;
        Vector2 Size() const { return max - min; }
        friend bool operator==(const Bounds&, const Bounds&) = default;
    };
    RectTransform& ViewRect() const;
    void UpdateBounds();
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalized(float value, int axis);
    Vector2 LocalCursor(Vector2 screen) const;
    void UpdateScrollbars();
    void FollowScrollbars();

    Vector2 m_velocity;
    bool m_dragging = false;
    Vector2 m_pointerStart, m_contentStart;
    Bounds m_viewBounds, m_contentBounds, m_prevViewBounds, m_prevContentBounds;
    Vector2 m_prevPosition;
    bool m_hasPrev = false;
    float m_barValues[2] = {-1, -1}; // what the bars were last set to
    std::shared_ptr<UIEvent<Vector2>> m_onValueChanged = std::make_shared<UIEvent<Vector2>>();
};

} // namespace tilehost::engine
