/*
 * Resizes an object's own rect to the minimum or preferred size its layout reports, one axis at a
 * time. Setters, enabling and rect changes just mark the rect for a rebuild; the sizing happens
 * when the horizontal and vertical layout passes call Fit. Both passes share one tracker of driven
 * properties, which the horizontal pass resets, so that pass has to come first.
 */
#include "engine/ui/layout/ContentSizeFitter.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/canvas/Graphic.h"
#include "engine/ui/layout/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/layout/LayoutUtility.h"

namespace tilehost::engine {

namespace {
// The parent's layout group that sets this axis of its children's sizes, if any.
const LayoutGroup* SizingParent(const Transform& t, int axis)
{
    const Transform* parent = t.Parent();
    if (parent == nullptr) return nullptr;
    for (auto* group : parent->GetGameObject().GetComponents<LayoutGroup>()) {
        // A disabled group is passed over, so a later group on the same parent can still be the
        // match.
        if (!group->IsActiveAndEnabled()) continue;
        if (auto* hv = dynamic_cast<const HorizontalOrVerticalLayoutGroup*>(group)) {
            if (axis == 0 ? hv->childControlWidth : hv->childControlHeight) return group;
        } else {
            return group; // a grid sizes every cell
        }
    }
    return nullptr;
}
} // namespace

void ContentSizeFitter::Awake()
{
    RequireRectTransform(*this);
}

void ContentSizeFitter::OnDisable()
{
    m_tracker.Clear();
    if (!GetGameObject().IsBeingDestroyed())
        LayoutRebuilder::MarkLayoutForRebuild(static_cast<RectTransform&>(GetTransform()));
}

void ContentSizeFitter::SetHorizontalFit(FitMode fit)
{
    m_horizontal = fit;
    SetDirty();
}

void ContentSizeFitter::SetVerticalFit(FitMode fit)
{
    m_vertical = fit;
    SetDirty();
}

void ContentSizeFitter::SetDirty()
{
    if (IsActiveAndEnabled())
        LayoutRebuilder::MarkLayoutForRebuild(static_cast<RectTransform&>(GetTransform()));
}

void ContentSizeFitter::Fit(int axis)
{
    auto& rect = static_cast<RectTransform&>(GetTransform());
    const FitMode fit = axis == 0 ? m_horizontal : m_vertical;
    // Cleared in the horizontal pass alone, since clearing in the vertical one would drop the
    // width claim just made. It comes before the Unconstrained return so that a fitter switched to
    // Unconstrained lets go of the rect.
    if (axis == 0) m_tracker.Clear();
    if (fit == FitMode::Unconstrained) return;
    // One flag serves both axes, so a conflict on width also silences a later one on height.
    if (const LayoutGroup* group = SizingParent(rect, axis); group && !m_warned) {
        m_warned = true;
        LogWarning("ContentSizeFitter on '" + Name() + "' fights the layout group of '" + group->Name() +
                   "' over its size; the fitter's size is applied last");
    }
    m_tracker.Add(this, rect, axis == 0 ? DrivenProperties::SizeDeltaX : DrivenProperties::SizeDeltaY);
    const float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
                                               : LayoutUtility::GetPreferredSize(rect, axis);
    rect.SetSizeWithCurrentAnchors(
        axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

} // namespace tilehost::engine
