#include "engine/scene/RectTransform.h"

namespace tilehost::engine {

Rect RectTransform::ParentRect() const
{
    if (auto* parent = dynamic_cast<const RectTransform*>(m_parent)) return parent->GetRect();
    return {};
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const
{
    const Vector2 low = parent.Min() + Vector2::Scale(m_anchorMin, parent.Size());
    const Vector2 high = parent.Min() + Vector2::Scale(m_anchorMax, parent.Size());
    return low + Vector2::Scale(high - low, m_pivot);
}

Rect RectTransform::GetRect() const
{
    const Vector2 size = Vector2::Scale(m_anchorMax - m_anchorMin, ParentRect().Size()) + m_sizeDelta;
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

void RectTransform::SetSize(Vector2 size)
{
    m_sizeDelta = size - Vector2::Scale(m_anchorMax - m_anchorMin, ParentRect().Size());
}

Vector3 RectTransform::LocalPosition() const
{
    const Vector2 p = AnchorReference(ParentRect()) + m_anchoredPosition;
    return {p.x, p.y, m_localPosition.z};
}

void RectTransform::SetLocalPosition(Vector3 position)
{
    m_anchoredPosition = Vector2{position.x, position.y} - AnchorReference(ParentRect());
    m_localPosition.z = position.z;
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const
{
    const Rect r = GetRect();
    corners[0] = TransformPoint({r.x, r.y, 0});
    corners[1] = TransformPoint({r.x, r.y + r.height, 0});
    corners[2] = TransformPoint({r.x + r.width, r.y + r.height, 0});
    corners[3] = TransformPoint({r.x + r.width, r.y, 0});
}

Vector2 RectTransform::WorldToLocalPoint(Vector3 world) const
{
    const Vector3 local = InverseTransformPoint(world);
    return {local.x, local.y};
}

Vector3 RectTransform::LocalToWorldPoint(Vector2 local) const
{
    return TransformPoint({local.x, local.y, 0});
}

void RectTransform::TakeOver(Transform& old)
{
    const Vector3 position = old.LocalPosition();
    Transform::TakeOver(old);
    SetLocalPosition(position);
}

} // namespace tilehost::engine
