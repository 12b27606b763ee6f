/*
 * Gives layout groups their shared steps: gathering children, storing size totals per axis, and
 * turning alignment and padding into child positions. The horizontal input pass rebuilds the child
 * list and drops old driven claims; the derived class then fills the totals and places children
 * through SetChildAlongAxis, which claims the properties it writes. Index 0 means horizontal and 1
 * vertical throughout.
 */
#include "engine/ui/layout/LayoutGroup.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/canvas/CanvasUpdateRegistry.h"
#include "engine/ui/canvas/Graphic.h"
#include "engine/ui/layout/LayoutUtility.h"

namespace tilehost::engine {

void LayoutGroup::Awake()
{
    RequireRectTransform(*this);
}

void LayoutGroup::OnDisable()
{
    m_tracker.Clear();
    if (!GetGameObject().IsBeingDestroyed()) LayoutRebuilder::MarkLayoutForRebuild(GetRectTransform());
}

void LayoutGroup::SetDirty()
{
    if (IsActiveAndEnabled()) LayoutRebuilder::MarkLayoutForRebuild(GetRectTransform());
}

void LayoutGroup::SetPadding(RectOffset padding)
{
    m_padding = padding;
    SetDirty();
}

void LayoutGroup::SetChildAlignment(TextAnchor alignment)
{
    m_childAlignment = alignment;
    SetDirty();
}

void LayoutGroup::CalculateLayoutInputHorizontal()
{
    m_rectChildren.clear();
    for (Transform* child : GetTransform().Children()) {
        auto* rect = dynamic_cast<RectTransform*>(child);
        if (rect == nullptr || !rect->GetGameObject().ActiveInHierarchy() ||
            LayoutUtility::IgnoresLayout(*rect))
            continue;
        m_rectChildren.push_back(rect);
    }
    // Releases the claims of the last pass, so a child that has left the layout is no longer held;
    // placing the children claims them anew.
    m_tracker.Clear();
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis)
{
    m_totalMin[axis] = min;
    m_totalPreferred[axis] = preferred;
    m_totalFlexible[axis] = flexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const
{
    const int a = static_cast<int>(m_childAlignment);
    // The anchor's value is read as a three-by-three grid, column by remainder and row by
    // quotient: 5 gives 1.0 horizontally and 0.5 vertically.
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float required) const
{
    const float withPadding =
        required + static_cast<float>(axis == 0 ? m_padding.horizontal() : m_padding.vertical());
    const float available =
        axis == 0 ? GetRectTransform().GetRect().width : GetRectTransform().GetRect().height;
    // Goes negative when the content is too large, and then shifts the start outwards: 100
    // available, 160 required and alignment 0.5 give -30.
    const float surplus = available - withPadding;
    return static_cast<float>(axis == 0 ? m_padding.left : m_padding.top) +
           surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size)
{
    m_tracker.Add(this, child,
                  DrivenProperties::Anchors |
                      (axis == 0 ? DrivenProperties::AnchoredPositionX | DrivenProperties::SizeDeltaX
                                 : DrivenProperties::AnchoredPositionY | DrivenProperties::SizeDeltaY));
    child.SetAnchorMin({0, 1});
    child.SetAnchorMax({0, 1});
    Vector2 sizeDelta = child.SizeDelta();
    (axis == 0 ? sizeDelta.x : sizeDelta.y) = size;
    // The size must be stored before the position is set, because the overload called next reads
    // it to allow for the pivot.
    child.SetSizeDelta(sizeDelta);
    SetChildAlongAxis(child, axis, pos);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos)
{
    m_tracker.Add(this, child,
                  DrivenProperties::Anchors | (axis == 0 ? DrivenProperties::AnchoredPositionX
                                                         : DrivenProperties::AnchoredPositionY));
    child.SetAnchorMin({0, 1});
    child.SetAnchorMax({0, 1});
    Vector2 p = child.AnchoredPosition();
    const Vector2 size = child.SizeDelta();
    const Vector2 pivot = child.Pivot();
    // Converts a top-left distance to a pivot position. Vertical positions run upwards from the
    // top anchor, hence the negation: pos 10, height 40 and pivot 0.5 give -30.
    if (axis == 0)
        p.x = pos + size.x * pivot.x;
    else
        p.y = -pos - size.y * (1 - pivot.y);
    child.SetAnchoredPosition(p);
}

} // namespace tilehost::engine
