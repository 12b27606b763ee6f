#pragma once
// Settings shared by a UI subtree: an alpha multiplied into everything below, whether the
// widgets below are interactable, and whether raycasts may hit them. Groups multiply down the
// hierarchy unless one ignores its parents' groups.
#include "engine/scene/Behaviour.h"
#include "engine/ui/canvas/CanvasRaycastFilter.h"

namespace tilehost::engine {

class CanvasGroup : public Behaviour, public ICanvasRaycastFilter {
  public:
    float GetAlpha() const { return m_alpha; }
    void SetAlpha(float alpha); // clamped to 0..1; NaN is refused with a warning
    bool interactable = true;
    bool GetBlocksRaycasts() const { return blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks);
    bool GetIgnoreParentGroups() const { return ignoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore);

    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    bool IsRaycastLocationValid(Vector2 screenPoint) const override;

    // Whether the groups above `object` (and its own) allow interaction.
    static bool AllowsInteraction(const GameObject& object);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    float m_alpha = 1;
};

} // namespace tilehost::engine
