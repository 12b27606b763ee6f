/*
 * Draws a sheet over its own rect with a rectangular hole around a target, and declines pointer
 * hits on the target. SetArrow chooses the target, DoUpdate watches it and marks the graphic dirty
 * when its position or size changes, and OnPopulateMesh builds the sheet from four quads. With no
 * target, nothing is drawn and no hit is taken.
 */
#include "host/ui/guide/GuideHighlightMask.h"

#include "engine/scene/GameObject.h"

#include <algorithm>
#include <limits>

namespace tilehost::host {

namespace {
using engine::Vector2;
using engine::Vector3;

struct Bounds {
    // The limits start inside out, so the first corner seen sets all four sides.
    float left = std::numeric_limits<float>::max(), bottom = left;
    float right = std::numeric_limits<float>::lowest(), top = right;
};

// The bounds, in the local space of `space`, of `t`'s rect and the rects below it.
void Encapsulate(const engine::Transform& t, const engine::Transform& space, Bounds& b)
{
    if (const auto* rect = dynamic_cast<const engine::RectTransform*>(&t)) {
        Vector3 corners[4];
        rect->GetWorldCorners(corners);
        for (const Vector3& corner : corners) {
            const Vector3 p = space.InverseTransformPoint(corner);
            b.left = std::min(b.left, p.x);
            b.right = std::max(b.right, p.x);
            b.bottom = std::min(b.bottom, p.y);
            b.top = std::max(b.top, p.y);
        }
    }
    // Children are visited even when t has no rect of its own, so rects under a plain Transform
    // still widen the hole.
    for (const engine::Transform* child : t.Children())
        Encapsulate(*child, space, b);
}
} // namespace

void GuideHighlightMask::SetArrow(engine::RectTransform* target)
{
    arrow = target;
    SetAllDirty();
}

void GuideHighlightMask::DoUpdate()
{
    engine::RectTransform* target = arrow.Get();
    if (target == nullptr) return;
    if (target->AnchoredPosition() == center && target->SizeDelta() == size) return;
    center = target->AnchoredPosition();
    size = target->SizeDelta();
    SetAllDirty();
}

void GuideHighlightMask::OnPopulateMesh(engine::VertexHelper& vh)
{
    vh.Clear();
    const engine::RectTransform* target = arrow.Get();
    if (target == nullptr) return;
    const engine::Rect r = GetRectTransform().GetRect();
    const float ol = r.x, ob = r.y, orr = r.x + r.width, ot = r.y + r.height;
    Bounds inner;
    Encapsulate(*target, GetRectTransform(), inner);
    const float il = inner.left, ib = inner.bottom, ir = inner.right, it = inner.top;
    const engine::Color32 colour = VertexColor();
    // For an outer rect from (0, 0) to (100, 60) and a hole from (40, 20) to (60, 30), the side
    // strips cover x 0 to 40 and 60 to 100; the middle pieces cover x 40 to 60, at y 30 to 60 and
    // 0 to 20. These do not overlap, so a translucent colour stays even.
    const Vector2 quads[4][4] = {
        {{ol, ob}, {ol, ot}, {il, ot}, {il, ob}},   // left strip, full height
        {{il, it}, {il, ot}, {ir, ot}, {ir, it}},   // above the hole
        {{ir, ob}, {ir, ot}, {orr, ot}, {orr, ob}}, // right strip, full height
        {{il, ob}, {il, ib}, {ir, ib}, {ir, ob}},   // below the hole
    };
    for (const auto& quad : quads) {
        engine::UIVertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = {{quad[i].x, quad[i].y, 0}, colour, {0, 0}};
        vh.AddUIVertexQuad(v);
    }
}

bool GuideHighlightMask::IsRaycastLocationValid(Vector2 screenPoint) const
{
    const engine::RectTransform* target = arrow.Get();
    if (target == nullptr) return false;
    const bool inside = target->ContainsWorldPoint(screenPoint);
    // This test has a side effect: each query that falls inside the target sends the message, when
    // one is set, before the hit is declined.
    if (inside && m_onMessage) m_onMessage();
    return !inside;
}

} // namespace tilehost::host
