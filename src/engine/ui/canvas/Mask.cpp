/*
 * Makes both mask types answer raycasts from their object's rect and bump the hierarchy version
 * when they are switched on or off. Clipping of the drawn graphics is not done here.
 */
#include "engine/ui/canvas/Mask.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/canvas/CanvasUpdateRegistry.h"

namespace tilehost::engine {

namespace {
bool InsideRect(const Component& c, Vector2 p, float left, float bottom, float right, float top)
{
    return static_cast<const RectTransform&>(c.GetTransform())
        .ContainsWorldPoint(p, {left, bottom}, {right, top});
}
} // namespace

// Does nothing when the transform is already a RectTransform, so several UI components on one
// object can each call it from Awake.
void RequireRectTransform(Component& component)
{
    if (dynamic_cast<RectTransform*>(&component.GetTransform()) == nullptr)
        component.GetGameObject().AddComponent<RectTransform>();
}

bool RectMask2D::IsRaycastLocationValid(Vector2 p) const
{
    // The order must stay left, bottom, right, top, since InsideRect pairs them into a lower-left
    // and an upper-right inset.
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
