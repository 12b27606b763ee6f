/*
 * Stacks children along one axis and aligns or stretches them across the other. CalcAlongAxis
 * totals the children's sizes into the group's own layout input, and SetChildrenAlongAxis later
 * compares those totals with the actual rect to share out the space. Both take an axis and a
 * direction, so the row and column classes differ only in the flag they pass. The horizontal input
 * pass must run first, because it collects the children that the other passes walk.
 */
#include "engine/ui/layout/HorizontalOrVerticalLayoutGroup.h"

#include "engine/ui/layout/LayoutUtility.h"

#include <algorithm>
#include <cmath>

namespace tilehost::engine {

// Generates one setter per field that stores the value and marks the layout dirty. The fields are
// public, and assigning one directly requests no rebuild.
#define TILEHOST_LAYOUT_SETTER(Name, field)                                                                  \
    void HorizontalOrVerticalLayoutGroup::Set##Name(decltype(field) v)                                       \
    {                                                                                                        \
        field = v;                                                                                           \
        SetDirty();                                                                                          \
    }
TILEHOST_LAYOUT_SETTER(Spacing, spacing)
TILEHOST_LAYOUT_SETTER(ChildForceExpandWidth, childForceExpandWidth)
TILEHOST_LAYOUT_SETTER(ChildForceExpandHeight, childForceExpandHeight)
TILEHOST_LAYOUT_SETTER(ChildControlWidth, childControlWidth)
TILEHOST_LAYOUT_SETTER(ChildControlHeight, childControlHeight)
TILEHOST_LAYOUT_SETTER(ReverseArrangement, reverseArrangement)
#undef TILEHOST_LAYOUT_SETTER

void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform& child, int axis, float& min, float& preferred,
                                                 float& flexible) const
{
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    if (!control) {
        // A child the group does not control offers its current size as both minimum and
        // preferred, so shrinking or growing the group cannot alter that part of its slot.
        min = axis == 0 ? child.SizeDelta().x : child.SizeDelta().y;
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Applies to uncontrolled children too: their slot grows while their own size stays the same.
    if (expand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical)
{
    const RectOffset padding = GetPadding();
    const float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True when the axis being computed crosses the stacking direction, such as the width of a
    // column or the height of a row.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto& children = RectChildren();
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        ChildSizes(*child, axis, min, preferred, flexible);
        if (alongOtherAxis) {
            // Across the stack the largest child decides, so padding is added per child before the
            // comparison instead of being summed.
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    // The loop added a gap after every child, so one is removed. Sizes 100, 50 and 30 with spacing
    // 10 and total padding 20 reach 230, then 220. An empty group has no gap to remove and keeps
    // just its padding.
    if (!alongOtherAxis && !children.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    // Keeps the reported preferred size from falling below the minimum.
    SetLayoutInputForAxis(totalMin, std::max(totalMin, totalPreferred), totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical)
{
    const Rect rect = GetRectTransform().GetRect();
    const float size = axis == 0 ? rect.width : rect.height;
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const float alignment = GetAlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const RectOffset padding = GetPadding();
    // Works on a copy so that reversing leaves the stored child order as it was for the other
    // passes.
    std::vector<RectTransform*> children = RectChildren();
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    auto ownSize = [axis](const RectTransform& r) { return axis == 0 ? r.SizeDelta().x : r.SizeDelta().y; };

    if (alongOtherAxis) {
        const float inner = size - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
        for (RectTransform* child : children) {
            float min, preferred, flexible;
            ChildSizes(*child, axis, min, preferred, flexible);
            // Fits the child to the padded space, within its own limits. With inner 200, minimum
            // 50 and preferred 120, an inflexible child gets 120 and a flexible one 200. If inner
            // is only 30, the child still gets 50 and overflows.
            const float required = std::clamp(inner, min, std::max(min, flexible > 0 ? size : preferred));
            const float start = GetStartOffset(axis, required);
            // An uncontrolled child is aligned inside its slot instead of resized: a slot of 200
            // and an own size of 50 at alignment 0.5 shift it by 75.
            if (control)
                SetChildAlongAxis(*child, axis, start, required);
            else
                SetChildAlongAxis(*child, axis, start + (required - ownSize(*child)) * alignment);
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float flexibleMultiplier = 0;
    const float surplus = size - TotalPreferred(axis);
    if (surplus > 0) {
        // With nothing flexible, the whole block is aligned in the spare room. Padding is taken
        // out of the total because GetStartOffset adds it again. Otherwise the surplus is split
        // per flexible unit: 60 left over and a total of 3 give 20 each.
        if (TotalFlexible(axis) == 0)
            pos = GetStartOffset(axis,
                                 TotalPreferred(axis) - static_cast<float>(axis == 0 ? padding.horizontal()
                                                                                     : padding.vertical()));
        else if (TotalFlexible(axis) > 0)
            flexibleMultiplier = surplus / TotalFlexible(axis);
    }
    float minMaxLerp = 0;
    // Finds how far the rect lies between total minimum and total preferred: 100 and 200 with size
    // 150 give 0.5, so a child with minimum 20 and preferred 60 gets 40. The test avoids dividing
    // by zero when the totals match, and the clamp holds children at their minimum when the rect
    // is smaller still.
    if (TotalMin(axis) != TotalPreferred(axis))
        minMaxLerp =
            std::clamp((size - TotalMin(axis)) / (TotalPreferred(axis) - TotalMin(axis)), 0.0f, 1.0f);
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        ChildSizes(*child, axis, min, preferred, flexible);
        const float childSize = std::lerp(min, preferred, minMaxLerp) + flexible * flexibleMultiplier;
        if (control)
            SetChildAlongAxis(*child, axis, pos, childSize);
        else
            SetChildAlongAxis(*child, axis, pos + (childSize - ownSize(*child)) * alignment);
        // Advances by the slot, not by the child's own size, so an uncontrolled child keeps the
        // room reserved for it.
        pos += childSize + spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal()
{
    // Collects the children and resets the tracker; CalcAlongAxis would otherwise total the
    // previous list.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}

} // namespace tilehost::engine
