/*
 * Moves a content rect inside a view from drags, wheel steps, velocity and scroll bars. Input
 * handlers and setters change the anchored position; Update first takes in moved bars, then
 * applies spring or inertia, and last refreshes the bars and notifies if something changed.
 * CalculateOffset and the normalized getters work on bounds that UpdateBounds stores in the view's
 * local space, so these must be refreshed after the content or view moves. While m_dragging is
 * set, Update applies no spring or inertia and samples the drag's velocity instead.
 */
#include "engine/ui/widgets/ScrollRect.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/canvas/Graphic.h"
#include "engine/ui/widgets/Scrollbar.h"

#include <algorithm>
#include <cmath>

namespace tilehost::engine {

namespace {
// The part of a stretch that stays visible: it grows with the stretch but remains below viewSize.
// With a view of 100, a stretch of 100 gives 100 * (1 - 1/1.55), about 35.5.
float RubberDelta(float overStretching, float viewSize)
{
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// Critically damped spring towards `target` (the usual smooth-damp step).
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt)
{
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    // Approximates e^-x. With smoothTime 0.1 and dt 0.02, x is 0.4 and exp about 0.67; from rest
    // at 0 towards 10, the first step reaches about 0.62.
    const float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // A step past the target would swing back, so it lands there with speed 0.
    if ((target - current > 0) == (output > target)) {
        output = target;
        speed = (output - target) / dt;
    }
    return output;
}

float& At(Vector2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

float Of(Vector2 v, int axis)
{
    return axis == 0 ? v.x : v.y;
}
} // namespace

void ScrollRect::Awake()
{
    RequireRectTransform(*this);
}

void ScrollRect::OnDisable()
{
    // Otherwise a re-enabled view would carry on with an old drag or velocity.
    m_dragging = false;
    m_velocity = {};
}

RectTransform& ScrollRect::ViewRect() const
{
    if (RectTransform* v = viewport.Get()) return *v;
    return static_cast<RectTransform&>(GetTransform());
}

Vector2 ScrollRect::LocalCursor(Vector2 screen) const
{
    return ViewRect().WorldToLocalPoint({screen.x, screen.y, 0});
}

void ScrollRect::UpdateBounds()
{
    const Rect view = ViewRect().GetRect();
    m_viewBounds = {view.Min(), view.Max()};
    RectTransform* c = content.Get();
    if (c == nullptr) {
        m_contentBounds = {};
        return;
    }
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (const Vector3& w : corners) {
        const Vector2 p = ViewRect().WorldToLocalPoint(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Content smaller than the view counts as the view's size, placed by its pivot.
    Vector2 size = hi - lo, centre = (lo + hi) * 0.5f;
    const Vector2 viewSize = m_viewBounds.Size(), pivot = c->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = Of(viewSize, axis) - Of(size, axis);
        if (excess > 0) {
            // The pivot decides which side gets the extra room: content 0..60 in a view 0..100
            // with pivot 0 has an excess of 40, so its centre moves from 30 to 50 and the bounds
            // become 0..100.
            At(centre, axis) -= excess * (Of(pivot, axis) - 0.5f);
            At(size, axis) = Of(viewSize, axis);
        }
    }
    m_contentBounds = {centre - size * 0.5f, centre + size * 0.5f};
}

// The correction that brings the content, once moved by delta, back to the view's edge; zero if no
// gap shows. With a view 0..100 and content 0..300, a delta of 20 opens a gap on the left and
// gives -20. UpdateBounds makes the content at least as large as the view, so an axis has a gap on
// one side at most.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const
{
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 lo = m_contentBounds.min, hi = m_contentBounds.max;
    if (horizontal) {
        lo.x += delta.x;
        hi.x += delta.x;
        const float maxOffset = m_viewBounds.max.x - hi.x, minOffset = m_viewBounds.min.x - lo.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        lo.y += delta.y;
        hi.y += delta.y;
        const float maxOffset = m_viewBounds.max.y - hi.y, minOffset = m_viewBounds.min.y - lo.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position)
{
    RectTransform* c = content.Get();
    if (c == nullptr) return;
    // A locked axis keeps its current position, whatever the caller asks.
    if (!horizontal) position.x = c->AnchoredPosition().x;
    if (!vertical) position.y = c->AnchoredPosition().y;
    if (!(position == c->AnchoredPosition())) {
        c->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data)
{
    if (data.button == PointerEventData::InputButton::Left) m_velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& data)
{
    if (data.button != PointerEventData::InputButton::Left || !IsActiveAndEnabled() || content.IsNull())
        return;
    UpdateBounds();
    m_pointerStart = LocalCursor(data.position);
    // OnDrag adds the whole pointer movement to this fixed start, so resistance from earlier steps
    // does not build up.
    m_contentStart = content->AnchoredPosition();
    m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data)
{
    if (!m_dragging || data.button != PointerEventData::InputButton::Left || !IsActiveAndEnabled() ||
        content.IsNull())
        return;
    UpdateBounds();
    Vector2 position = m_contentStart + (LocalCursor(data.position) - m_pointerStart);
    const Vector2 offset = CalculateOffset(position - content->AnchoredPosition());
    position = position + offset;
    if (movementType == MovementType::Elastic) {
        // The offset has put the position at the edge; taking off the damped offset leaves it
        // stretched, so 100 past the edge of a view of 100 shows as about 35.5.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, m_viewBounds.Size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, m_viewBounds.Size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data)
{
    if (data.button == PointerEventData::InputButton::Left) m_dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& data)
{
    if (!IsActiveAndEnabled() || content.IsNull()) return;
    UpdateBounds();
    Vector2 delta = data.scrollDelta;
    delta.y *= -1; // the wheel's up moves the content down
    if (vertical && !horizontal) {
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = content->AnchoredPosition() + delta * scrollSensitivity;
    // Only clamped content is held at the edge here; elastic content may pass it, and Update
    // springs it back.
    if (movementType == MovementType::Clamped)
        position = position + CalculateOffset(position - content->AnchoredPosition());
    SetContentAnchoredPosition(position);
}

void ScrollRect::FollowScrollbars()
{
    Scrollbar* bars[2] = {horizontalScrollbar.Get(), verticalScrollbar.Get()};
    // A negative stored value means the bar has not been set yet, so its initial value must not
    // move the content.
    for (int axis = 0; axis < 2; ++axis)
        if (bars[axis] && bars[axis]->GetValue() != m_barValues[axis] && m_barValues[axis] >= 0)
            SetNormalized(bars[axis]->GetValue(), axis); // the bar was moved since we set it
}

void ScrollRect::UpdateScrollbars()
{
    Scrollbar* bars[2] = {horizontalScrollbar.Get(), verticalScrollbar.Get()};
    const Vector2 view = m_viewBounds.Size(), full = m_contentBounds.Size();
    const Vector2 normalized{GetHorizontalNormalizedPosition(), GetVerticalNormalizedPosition()};
    for (int axis = 0; axis < 2; ++axis) {
        Scrollbar* bar = bars[axis];
        if (bar == nullptr) continue;
        const float size = Of(full, axis) > 0 ? Of(view, axis) / Of(full, axis) : 1;
        bar->SetSize(std::clamp(size, 0.0f, 1.0f));
        bar->SetValueWithoutNotify(Of(normalized, axis));
        // Read back because a bar with steps rounds the value; storing the unrounded one would
        // look like a user's move in FollowScrollbars.
        m_barValues[axis] = bar->GetValue();
    }
}

void ScrollRect::Update()
{
    RectTransform* c = content.Get();
    if (c == nullptr) return;
    // Comes before UpdateScrollbars, which would overwrite the value a user has just given the
    // bar.
    FollowScrollbars();
    UpdateBounds();
    const float dt = static_cast<float>(GetWorld().GetTime().UnscaledDeltaTime());
    Vector2 offset = CalculateOffset({});
    if (dt > 0) {
        if (!m_dragging && (!(offset == Vector2{}) || !(m_velocity == Vector2{}))) {
            Vector2 position = c->AnchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                float& v = At(m_velocity, axis);
                if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
                    float speed = v;
                    const float from = At(position, axis);
                    At(position, axis) = SmoothDamp(from, from + At(offset, axis), speed, elasticity, dt);
                    if (std::abs(speed) < 1) speed = 0;
                    v = speed;
                } else if (inertia) {
                    // Raising to dt makes the slowdown independent of frame rate: at 0.135, a
                    // speed of 1000 is 135 after one second. Below 1 it becomes 0, so that the
                    // motion ends.
                    v *= std::pow(decelerationRate, dt);
                    if (std::abs(v) < 1) v = 0;
                    At(position, axis) += v * dt;
                } else {
                    v = 0;
                }
            }
            if (movementType == MovementType::Clamped) {
                offset = CalculateOffset(position - c->AnchoredPosition());
                position = position + offset;
            }
            SetContentAnchoredPosition(position);
        }
        if (m_dragging && inertia && m_hasPrev) {
            const Vector2 fresh = (c->AnchoredPosition() - m_prevPosition) * (1 / dt);
            // Blends towards the drag's latest speed: a dt of 0.02 takes a fifth of the
            // difference, 0.1 or more takes it whole. Holding the pointer still lets the speed
            // fade before release.
            m_velocity = m_velocity + (fresh - m_velocity) * std::min(1.0f, dt * 10);
        }
    }
    if (!m_hasPrev || !(m_viewBounds == m_prevViewBounds) || !(m_contentBounds == m_prevContentBounds) ||
        !(c->AnchoredPosition() == m_prevPosition)) {
        const bool first = !m_hasPrev;
        // Stored before the event, so content moved by a listener is noticed in the next Update.
        m_prevViewBounds = m_viewBounds;
        m_prevContentBounds = m_contentBounds;
        m_prevPosition = c->AnchoredPosition();
        m_hasPrev = true;
        UpdateScrollbars();
        if (!first) m_onValueChanged->Invoke(GetNormalizedPosition());
    }
}

float ScrollRect::GetHorizontalNormalizedPosition()
{
    UpdateBounds();
    const float hidden = m_contentBounds.Size().x - m_viewBounds.Size().x;
    if (hidden <= 0) return m_viewBounds.min.x > m_contentBounds.min.x ? 1.0f : 0.0f;
    // A view 0..100 over content -50..250 hides 200, of which 50 lie on the left: 0.25.
    return (m_viewBounds.min.x - m_contentBounds.min.x) / hidden;
}

float ScrollRect::GetVerticalNormalizedPosition()
{
    UpdateBounds();
    const float hidden = m_contentBounds.Size().y - m_viewBounds.Size().y;
    if (hidden <= 0) return m_viewBounds.min.y > m_contentBounds.min.y ? 1.0f : 0.0f;
    return (m_viewBounds.min.y - m_contentBounds.min.y) / hidden;
}

Vector2 ScrollRect::GetNormalizedPosition()
{
    return {GetHorizontalNormalizedPosition(), GetVerticalNormalizedPosition()};
}

void ScrollRect::SetNormalizedPosition(Vector2 value)
{
    SetNormalized(value.x, 0);
    SetNormalized(value.y, 1);
}

// Inverse of the normalized getters: with a view 0..100 and content 300 wide, 0.5 puts the
// content's lower end at -100. The value is not clamped, and the horizontal and vertical flags do
// not hold it back.
void ScrollRect::SetNormalized(float value, int axis)
{
    RectTransform* c = content.Get();
    if (c == nullptr || !std::isfinite(value)) return;
    UpdateBounds();
    const float hiddenLength = Of(m_contentBounds.Size(), axis) - Of(m_viewBounds.Size(), axis);
    const float wantedMin = Of(m_viewBounds.min, axis) - value * hiddenLength;
    Vector2 position = c->AnchoredPosition();
    const float moved = At(position, axis) + wantedMin - Of(m_contentBounds.min, axis);
    if (std::abs(At(position, axis) - moved) > 0.01f) {
        At(position, axis) = moved;
        c->SetAnchoredPosition(position);
        At(m_velocity, axis) = 0;
        UpdateBounds();
    }
}

} // namespace tilehost::engine
