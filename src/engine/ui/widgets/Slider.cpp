/*
 * Maps between a value range and a place along a rect. A press or drag becomes a fraction in
 * UpdateDrag, a value in SetNormalizedValue, and goes through Set, which clamps, rounds, redraws
 * and only then notifies. The limit setters and OnEnable run the same Set quietly, then redraw,
 * since the fraction depends on the range as well as the value.
 */
#include "engine/ui/widgets/Slider.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/graphics/Image.h"

#include <algorithm>
#include <cmath>

namespace tilehost::engine {

namespace {
void SetAxis(Vector2& v, int axis, float value)
{
    (axis == 0 ? v.x : v.y) = value;
}
} // namespace

void Slider::SetDirection(Direction d)
{
    m_direction = d;
    UpdateVisuals();
}

void Slider::SetMinValue(float v)
{
    if (!std::isfinite(v)) return LogWarning("Slider '" + Name() + "': minValue must be finite; ignored");
    m_min = v;
    Set(m_value, false);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v)
{
    if (!std::isfinite(v)) return LogWarning("Slider '" + Name() + "': maxValue must be finite; ignored");
    m_max = v;
    Set(m_value, false);
    // Set returns early when the value still fits, yet its place has moved: with min 0, a value of
    // 0.5 goes from 0.5 to 0.25 of the way as max goes from 1 to 2.
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole)
{
    m_wholeNumbers = whole;
    Set(m_value, false);
    UpdateVisuals();
}

float Slider::GetNormalizedValue() const
{
    if (m_max == m_min) return 0;
    // Also holds for a range that runs down: min 10, max 0 and value 2 give -8 / -10 = 0.8.
    return std::clamp((m_value - m_min) / (m_max - m_min), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n)
{
    if (std::isfinite(n)) SetValue(std::lerp(m_min, m_max, std::clamp(n, 0.0f, 1.0f)));
}

void Slider::Set(float v, bool notify)
{
    if (std::isnan(v)) return LogWarning("Slider '" + Name() + "': value NaN is refused");
    // std::clamp needs its low bound first, and minValue may be above maxValue. An infinite value
    // ends at a limit.
    v = std::clamp(v, std::min(m_min, m_max), std::max(m_min, m_max));
    if (m_wholeNumbers) v = std::round(v);
    // Also ends the recursion when a listener sets the same value back.
    if (v == m_value) return;
    m_value = v;
    UpdateVisuals();
    if (notify) m_onValueChanged->Invoke(v);
}

void Slider::UpdateVisuals()
{
    const int axis = Axis();
    const float n = GetNormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        auto* image = fill->GetGameObject().GetComponent<Image>();
        // A filled image keeps its anchors at the full 0..1 and shows the value by its amount.
        // Otherwise the anchors do: at n = 0.3 a reversed fill spans 0.7..1 of its parent.
        if (image && image->GetType() == Image::Type::Filled) {
            image->SetFillAmount(n);
        } else if (Reversed()) {
            SetAxis(lo, axis, 1 - n);
        } else {
            SetAxis(hi, axis, n);
        }
        fill->SetAnchorMin(lo);
        fill->SetAnchorMax(hi);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        const float at = Reversed() ? 1 - n : n;
        // Both anchors meet at one point along the axis, so the value moves the handle without
        // stretching it.
        SetAxis(lo, axis, at);
        SetAxis(hi, axis, at);
        handle->SetAnchorMin(lo);
        handle->SetAnchorMax(hi);
    }
}

void Slider::UpdateDrag(const PointerEventData& data)
{
    RectTransform* area = handleRect
                              ? dynamic_cast<RectTransform*>(handleRect->Parent())
                              : (fillRect ? dynamic_cast<RectTransform*>(fillRect->Parent()) : nullptr);
    if (area == nullptr) return;
    const Rect r = area->GetRect();
    const Vector2 local = area->WorldToLocalPoint({data.position.x, data.position.y, 0});
    const int axis = Axis();
    const float size = axis == 0 ? r.width : r.height;
    if (size <= 0) return;
    // r.x and r.y are the low edges in local space: with r.x -100, width 200 and local.x 50, n is
    // 150 / 200 = 0.75, or 0.25 when reversed.
    float n = ((axis == 0 ? local.x - r.x : local.y - r.y)) / size;
    if (Reversed()) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& data)
{
    // The base evaluates the pressed look before the value moves and listeners run.
    Selectable::OnPointerDown(data);
    if (data.button == PointerEventData::InputButton::Left && IsInteractable()) UpdateDrag(data);
}

void Slider::OnDrag(PointerEventData& data)
{
    if (data.button == PointerEventData::InputButton::Left && IsInteractable()) UpdateDrag(data);
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    Set(m_value, false);
    UpdateVisuals();
}

} // namespace tilehost::engine
