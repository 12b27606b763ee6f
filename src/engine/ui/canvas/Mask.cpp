#include "engine/ui/canvas/Mask.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/canvas/CanvasUpdateRegistry.h"

namespace tilehost::engine {

namespace {
bool InsideRect(const Component& c, Vector2 p, float left, float bottom, float right, float top)
{
    Vector3 corners[4];
    static_cast<const RectTransform&>(c.GetTransform()).GetWorldCorners(corners);
    const Vector3 s = c.GetTransform().LossyScale();
    return p.x >= corners[0].x + left * s.x && p.x <= corners[2].x - right * s.x &&
           p.y >= corners[0].y + bottom * s.y && p.y <= corners[2].y - top * s.y;
}
} // namespace

void RequireRectTransform(Component& component)
{
    if (dynamic_cast<RectTransform*>(&component.GetTransform()) == nullptr)
        component.GetGameObject().AddComponent<RectTransform>();
}

bool RectMask2D::IsRaycastLocationValid(Vector2 p) const
{
    return InsideRect(*this, p, padding.x, padding.y, padding.z, padding.w);
}

void RectMask2D::OnEnable()
{
    CanvasUpdateRegistry::BumpHierarchy();
}

void RectMask2D::OnDisable()
{
    CanvasUpdateRegistry::BumpHierarchy();
}

void Mask::SetShowMaskGraphic(bool show)
{
    showMaskGraphic = show;
    CanvasUpdateRegistry::BumpHierarchy();
}

bool Mask::IsRaycastLocationValid(Vector2 p) const
{
    return InsideRect(*this, p, 0, 0, 0, 0);
}

void Mask::OnEnable()
{
    CanvasUpdateRegistry::BumpHierarchy();
}

void Mask::OnDisable()
{
    CanvasUpdateRegistry::BumpHierarchy();
}

} // namespace tilehost::engine
