/*
 * Lays out a rectangle relative to its parent from anchors, pivot, anchored position and size
 * delta. Size and local position are not stored but computed on request from the parent's
 * rectangle, and the setters for them solve the same equations backwards. Setters drop non-finite
 * input. Changes that can affect the rectangle go through SendDimensionsChanged, which tells
 * listeners and stretched children, while pure moves only call NoteChange.
 */
#include "engine/scene/RectTransform.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace tilehost::engine {

bool RectTransform::Accept(Vector2 v, const char* field) const
{
    if (std::isfinite(v.x) && std::isfinite(v.y)) return true;
    LogWarning("RectTransform of '" + Name() + "': " + field +
               " must be finite numbers; the value is ignored");
    return false;
}

// GetRect and this call each other up the chain until a parent is missing or is a plain Transform;
// nothing is cached, so the cost grows with depth.
Rect RectTransform::ParentRect() const
{
    if (auto* parent = dynamic_cast<const RectTransform*>(m_parent)) return parent->GetRect();
    return {};
}

// The point in the parent's space from which the anchored position is measured. With a parent
// spanning -50 to 50, anchors 0 and 1 and pivot 0.5, low is -50, high is 50 and the result is 0.
Vector2 RectTransform::AnchorReference(const Rect& parent) const
{
    const Vector2 low = parent.Min() + Vector2::Scale(m_anchorMin, parent.Size());
    const Vector2 high = parent.Min() + Vector2::Scale(m_anchorMax, parent.Size());
    return low + Vector2::Scale(high - low, m_pivot);
}

void RectTransform::SetAnchorMin(Vector2 v)
{
    if (v == m_anchorMin || !Accept(v, "anchorMin")) return;
    m_anchorMin = v;
    SendDimensionsChanged();
}

void RectTransform::SetAnchorMax(Vector2 v)
{
    if (v == m_anchorMax || !Accept(v, "anchorMax")) return;
    m_anchorMax = v;
    SendDimensionsChanged();
}

void RectTransform::SetPivot(Vector2 v)
{
    if (v == m_pivot || !Accept(v, "pivot")) return;
    m_pivot = v;
    SendDimensionsChanged();
}

void RectTransform::SetAnchoredPosition(Vector2 v)
{
    if (v == m_anchoredPosition || !Accept(v, "anchoredPosition")) return;
    m_anchoredPosition = v;
    // A move leaves the size alone, so dimension listeners are not called.
    NoteChange();
}

void RectTransform::SetSizeDelta(Vector2 v)
{
    if (v == m_sizeDelta || !Accept(v, "sizeDelta")) return;
    m_sizeDelta = v;
    SendDimensionsChanged();
}

// With position 10, size delta 100 and pivot 0.25, this gives 10 - 25 = -15 and OffsetMax gives 10
// + 75 = 85.
Vector2 RectTransform::OffsetMin() const
{
    return m_anchoredPosition - Vector2::Scale(m_sizeDelta, m_pivot);
}

Vector2 RectTransform::OffsetMax() const
{
    return m_anchoredPosition + Vector2::Scale(m_sizeDelta, Vector2{1, 1} - m_pivot);
}

// Moves the lower corner and keeps the upper one. From position 10, size 100 and pivot 0.25,
// setting -5 makes offset 10, size 90 and position 17.5, so OffsetMax is still 17.5 + 67.5 = 85.
void RectTransform::SetOffsetMin(Vector2 v)
{
    if (!Accept(v, "offsetMin")) return;
    const Vector2 offset = v - OffsetMin();
    const Vector2 size = m_sizeDelta - offset;
    m_anchoredPosition = m_anchoredPosition + Vector2::Scale(offset, Vector2{1, 1} - m_pivot);
    // Needed separately because SetSizeDelta returns early when the size is unchanged. The
    // position is stored first, so listeners called from there see both new values.
    NoteChange();
    SetSizeDelta(size);
}

void RectTransform::SetOffsetMax(Vector2 v)
{
    if (!Accept(v, "offsetMax")) return;
    const Vector2 offset = v - OffsetMax();
    const Vector2 size = m_sizeDelta + offset;
    // Weighted by the pivot, not its complement, so that here the lower corner stays put.
    m_anchoredPosition = m_anchoredPosition + Vector2::Scale(offset, m_pivot);
    NoteChange();
    SetSizeDelta(size);
}

// The pivot is the origin of the result. Anchors 0 and 1 in a parent 200 wide with size delta -20
// give width 180, and pivot 0.5 puts x at -90.
Rect RectTransform::GetRect() const
{
    const Vector2 size = Vector2::Scale(m_anchorMax - m_anchorMin, ParentRect().Size()) + m_sizeDelta;
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

void RectTransform::SetSize(Vector2 size)
{
    if (!Accept(size, "size")) return;
    // Inverts GetRect: for width 150 with anchors 0 and 1 in a parent 200 wide, the size delta
    // becomes -50.
    SetSizeDelta(size - Vector2::Scale(m_anchorMax - m_anchorMin, ParentRect().Size()));
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    Vector2 full = GetRect().Size();
    (axis == Axis::Horizontal ? full.x : full.y) = size;
    SetSize(full);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
{
    if (!std::isfinite(inset) || !std::isfinite(size)) {
        // Called only for its warning, as at least one of the two numbers is known to be
        // non-finite.
        Accept({inset, size}, "inset and size");
        return;
    }
    const bool horizontal = edge == Edge::Left || edge == Edge::Right;
    const bool far = edge == Edge::Right || edge == Edge::Top; // measured from the upper/right side
    const float anchor = far ? 1.0f : 0.0f;
    // Worked out on copies and stored together, so listeners hear of one change and never see a
    // half-updated layout.
    Vector2 anchorMin = m_anchorMin, anchorMax = m_anchorMax, sizeDelta = m_sizeDelta;
    Vector2 position = m_anchoredPosition;
    float& amin = horizontal ? anchorMin.x : anchorMin.y;
    float& amax = horizontal ? anchorMax.x : anchorMax.y;
    amin = amax = anchor;
    (horizontal ? sizeDelta.x : sizeDelta.y) = size;
    const float pivot = horizontal ? m_pivot.x : m_pivot.y;
    // The distance from the edge to the pivot. Right edge, inset 10, size 50 and pivot 0.5 give
    // -10 - 25 = -35, so the right side ends up 10 inside the parent's edge.
    const float offset = far ? -inset - size * (1 - pivot) : inset + size * pivot;
    (horizontal ? position.x : position.y) = offset;
    m_anchorMin = anchorMin;
    m_anchorMax = anchorMax;
    m_sizeDelta = sizeDelta;
    m_anchoredPosition = position;
    SendDimensionsChanged();
}

Vector3 RectTransform::LocalPosition() const
{
    const Vector2 p = AnchorReference(ParentRect()) + m_anchoredPosition;
    // Only z comes from the stored local position; x and y follow from the anchors.
    return {p.x, p.y, m_localPosition.z};
}

void RectTransform::SetLocalPosition(Vector3 position)
{
    if (!Accept({position.x, position.y}, "localPosition") || !std::isfinite(position.z)) return;
    m_anchoredPosition = Vector2{position.x, position.y} - AnchorReference(ParentRect());
    m_localPosition.z = position.z;
    NoteChange();
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const
{
    const Rect r = GetRect();
    // Corner order is lower left, upper left, upper right, lower right.
    corners[0] = TransformPoint({r.x, r.y, 0});
    corners[1] = TransformPoint({r.x, r.y + r.height, 0});
    corners[2] = TransformPoint({r.x + r.width, r.y + r.height, 0});
    corners[3] = TransformPoint({r.x + r.width, r.y, 0});
}

bool RectTransform::ContainsWorldPoint(Vector2 point, Vector2 insetMin, Vector2 insetMax) const
{
    return WorldRectContains(LocalToWorldMatrix(), GetRect(), insetMin, insetMax, point);
}

bool WorldRectContains(const Matrix3x4& localToWorld, Rect local, Vector2 insetMin, Vector2 insetMax,
                       Vector2 point)
{
    const float left = local.x + insetMin.x, bottom = local.y + insetMin.y;
    const float right = local.x + local.width - insetMax.x, top = local.y + local.height - insetMax.y;
    // Insets that together exceed the width or height leave nothing to hit.
    if (left > right || bottom > top) return false;
    const auto& m = localToWorld.m;
    if (m[0][1] == 0 && m[1][0] == 0) { // upright: the bounds are the rect (raycasts mostly miss)
        const float x0 = m[0][0] * left + m[0][3], x1 = m[0][0] * right + m[0][3];
        const float y0 = m[1][1] * bottom + m[1][3], y1 = m[1][1] * top + m[1][3];
        // A negative scale swaps the two ends, hence min and max.
        return point.x >= std::min(x0, x1) && point.x <= std::max(x0, x1) && point.y >= std::min(y0, y1) &&
               point.y <= std::max(y0, y1);
    }
    const Vector3 c[4] = {
        localToWorld.MultiplyPoint({left, bottom, 0}), localToWorld.MultiplyPoint({left, top, 0}),
        localToWorld.MultiplyPoint({right, top, 0}), localToWorld.MultiplyPoint({right, bottom, 0})};
    // Within the bounds, and on the same side of every edge.
    float minX = c[0].x, maxX = minX, minY = c[0].y, maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, c[i].x), maxX = std::max(maxX, c[i].x);
        minY = std::min(minY, c[i].y), maxY = std::max(maxY, c[i].y);
    }
    // Written as a negated test so that a NaN coordinate is rejected. The bounds also matter when
    // the rectangle is seen edge-on: the side test alone would accept points further along that
    // line.
    if (!(point.x >= minX && point.x <= maxX && point.y >= minY && point.y <= maxY)) return false;
    bool anyLeft = false, anyRight = false;
    for (int i = 0; i < 4; ++i) {
        const Vector3& a = c[i];
        const Vector3& b = c[(i + 1) % 4];
        // The sign tells on which side of edge a-b the point lies: for a (0,0), b (0,2) and point
        // (1,1) it is -2, to the right. Zero means on the edge and counts as inside.
        const float side = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
        anyLeft = anyLeft || side > 0;
        anyRight = anyRight || side < 0;
    }
    // Either winding passes, since mirroring or turning the rectangle around reverses the corner
    // order.
    return !(anyLeft && anyRight);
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

void RectTransform::SetDriven(Object* driver, DrivenProperties properties)
{
    // A null driver also clears the driven properties, whatever was passed.
    m_driver = driver;
    m_driven = driver ? properties : DrivenProperties::None;
}

void RectTransform::SendDimensionsChanged()
{
    NoteChange();
    if (GetGameObject().IsDestroyed()) return;
    // By index, not over a copy of the list: this runs for every move of a UI object.
    const GameObject& go = GetGameObject();
    // The count is read again on each pass, so a listener may add components while the loop runs.
    for (int i = 0; i < go.ComponentCount(); ++i)
        if (auto* listener = dynamic_cast<IRectDimensionsListener*>(go.ComponentAt(i)))
            listener->OnRectTransformDimensionsChange();
    for (Transform* child : m_children) {
        auto* rect = dynamic_cast<RectTransform*>(child);
        // With equal anchors the parent's size drops out of GetRect, so only stretched children
        // are told, and they pass it on in turn.
        if (rect && !(rect->m_anchorMin == rect->m_anchorMax)) rect->SendDimensionsChanged();
    }
}

void RectTransform::OnParentChanged()
{
    // The parent's size enters GetRect, so a new parent can change the rectangle.
    SendDimensionsChanged();
}

void RectTransform::OnChildrenChanged()
{
    const GameObject& go = GetGameObject();
    for (int i = 0; i < go.ComponentCount(); ++i)
        if (auto* listener = dynamic_cast<IChildrenChangedListener*>(go.ComponentAt(i)))
            listener->OnTransformChildrenChanged();
}

void RectTransform::TakeOver(Transform& old)
{
    // Read before the base class takes over the old transform, and applied afterwards because the
    // conversion to an anchored position depends on the parent.
    const Vector3 position = old.LocalPosition();
    Transform::TakeOver(old);
    SetLocalPosition(position);
}

} // namespace tilehost::engine
