/*
 * Applies a canvas group's settings and answers whether input may reach the objects below it. The
 * setters bump the hierarchy version so that canvases refresh what they cached, while a raycast
 * asks one group at a time and AllowsInteraction walks the parents itself.
 */
#include "engine/ui/canvas/CanvasGroup.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/canvas/CanvasUpdateRegistry.h"

#include <algorithm>
#include <cmath>

namespace tilehost::engine {

void CanvasGroup::SetAlpha(float alpha)
{
    // Caught before the clamp because std::clamp passes NaN through, and NaN never equals m_alpha,
    // so it would be stored.
    if (std::isnan(alpha)) {
        LogWarning("CanvasGroup '" + Name() + "': alpha NaN is refused");
        return;
    }
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha == m_alpha) return;
    m_alpha = alpha;
    CanvasUpdateRegistry::BumpHierarchy();
}

void CanvasGroup::SetBlocksRaycasts(bool blocks)
{
    blocksRaycasts = blocks;
    CanvasUpdateRegistry::BumpHierarchy();
}

void CanvasGroup::SetIgnoreParentGroups(bool ignore)
{
    ignoreParentGroups = ignore;
    CanvasUpdateRegistry::BumpHierarchy();
}

bool CanvasGroup::IsRaycastLocationValid(Vector2) const
{
    return blocksRaycasts;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object)
{
    for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
        const GameObject& go = t->GetGameObject();
        for (int i = 0; i < go.ComponentCount(); ++i) {
            auto* group = dynamic_cast<CanvasGroup*>(go.ComponentAt(i));
            if (group == nullptr || !group->Enabled()) continue;
            // Tested before ignoreParentGroups: a group that is not interactable blocks its
            // subtree even when it ignores its parents.
            if (!group->interactable) return false;
            if (group->ignoreParentGroups) return true;
        }
    }
    return true;
}

void CanvasGroup::OnEnable()
{
    CanvasUpdateRegistry::BumpHierarchy();
}

void CanvasGroup::OnDisable()
{
    CanvasUpdateRegistry::BumpHierarchy();
}

} // namespace tilehost::engine
