/*
 * Holds a value and a handle size, both within 0..1, and shows them by anchoring the handle within
 * its parent. Set clamps and rounds the value, redraws and may notify. Dragging turns the pointer
 * into a value through UpdateDrag, the inverse of UpdateVisuals, using the grab offset that
 * OnBeginDrag stored.
 */
#include "engine/ui/widgets/Scrollbar.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace tilehost::engine {

void Scrollbar::SetDirection(Direction d)
{
    m_direction = d;
    UpdateVisuals();
}

void Scrollbar::SetSize(float size)
{
    // std::clamp would let NaN through, so it is refused first.
    if (std::isnan(size)) return LogWarning("Scrollbar '" + Name() + "': size NaN is refused");
    m_size = std::clamp(size, 0.0f, 1.0f);
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int steps)
{
    m_steps = std::clamp(steps, 0, 11);
    Set(m_value, false);
}

void Scrollbar::Set(float v, bool notify)
{
    if (std::isnan(v)) return LogWarning("Scrollbar '" + Name() + "': value NaN is refused");
    v = std::clamp(v, 0.0f, 1.0f);
    // Five steps give multiples of 0.25, so 0.3 becomes 0.25; with 0 or 1 steps the value moves
    // freely.
    if (m_steps > 1) v = std::round(v * static_cast<float>(m_steps - 1)) / static_cast<float>(m_steps - 1);
    if (v == m_value) return;
    m_value = v;
    UpdateVisuals();
    if (notify) m_onValueChanged->Invoke(v);
}

void Scrollbar::UpdateVisuals()
{
    RectTransform* handle = handleRect.Get();
    if (handle == nullptr) return;
    float lo = m_value * (1 - m_size);
    float hi = lo + m_size;
    if (Reversed()) {
        // Mirrors the span: value 0.25 with size 0.2 covers 0.2..0.4, or 0.6..0.8 when reversed.
        lo = 1 - hi;
        hi = lo + m_size;
    }
    Vector2 amin{0, 0}, amax{1, 1};
    (Axis() == 0 ? amin.x : amin.y) = lo;
    (Axis() == 0 ? amax.x : amax.y) = hi;
    handle->SetAnchorMin(amin);
    handle->SetAnchorMax(amax);
}

void Scrollbar::OnBeginDrag(PointerEventData& data)
{
    RectTransform* handle = handleRect.Get();
    if (handle == nullptr || data.button != PointerEventData::InputButton::Left) return;
    // Where in the handle it was grabbed, so that the handle does not jump to the pointer.
    const Vector2 local = handle->WorldToLocalPoint({data.pressPosition.x, data.pressPosition.y, 0});
    const Rect r = handle->GetRect();
    // After a press outside the handle, its centre follows the pointer.
    m_grabOffset = r.Contains(local) ? local - r.Center() : Vector2{};
}

void Scrollbar::OnDrag(PointerEventData& data)
{
    if (data.button == PointerEventData::InputButton::Left && IsInteractable()) UpdateDrag(data);
}

void Scrollbar::UpdateDrag(const PointerEventData& data)
{
    RectTransform* handle = handleRect.Get();
    auto* area = handle ? dynamic_cast<RectTransform*>(handle->Parent()) : nullptr;
    if (area == nullptr) return;
    const Rect r = area->GetRect();
    const Vector2 local = area->WorldToLocalPoint({data.position.x, data.position.y, 0}) - m_grabOffset;
    const int axis = Axis();
    const float length = axis == 0 ? r.width : r.height;
    const float remaining = length * (1 - m_size);
    if (remaining <= 0) return;
    // Half the handle's length leads from its centre to its start: with length 200, size 0.25 and
    // the pointer at 100, the start is 75 of a possible 150, so the value is 0.5.
    const float handleStart = (axis == 0 ? local.x - r.x : local.y - r.y) - length * m_size / 2;
    float v = handleStart / remaining;
    if (Reversed()) v = 1 - v;
    SetValue(v);
}

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    UpdateVisuals();
}

} // namespace tilehost::engine
