#pragma once
// The base of layout groups: places the active children of its object (those not ignoring
// layout) inside its rect less padding, aligned by `childAlignment`, and reports its own sizes
// as a layout element. It owns (drives) the fields it sets on its children until disabled.
// Changes of settings, of its rect or of its children mark it for the next rebuild.
#include "engine/scene/Behaviour.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/layout/LayoutInterfaces.h"
#include "engine/ui/layout/LayoutRebuilder.h"

#include <vector>

namespace tilehost::engine {

class LayoutGroup : public Behaviour,
                    public ILayoutElement,
                    public ILayoutGroup,
                    public IRectDimensionsListener,
                    public IChildrenChangedListener {
  public:
    RectOffset GetPadding() const { return m_padding; }
    void SetPadding(RectOffset padding);
    TextAnchor GetChildAlignment() const { return m_childAlignment; }
    void SetChildAlignment(TextAnchor alignment);

    void CalculateLayoutInputHorizontal() override;
    float MinWidth() const override { return m_totalMin[0]; }
    float PreferredWidth() const override { return m_totalPreferred[0]; }
    float FlexibleWidth() const override { return m_totalFlexible[0]; }
    float MinHeight() const override { return m_totalMin[1]; }
    float PreferredHeight() const override { return m_totalPreferred[1]; }
    float FlexibleHeight() const override { return m_totalFlexible[1]; }

    void OnRectTransformDimensionsChange() override { SetDirty(); }
    void OnTransformChildrenChanged() override { SetDirty(); }

    // The children laid out in the last rebuild.
    const std::vector<RectTransform*>& RectChildren() const { return m_rectChildren; }
    RectTransform& GetRectTransform() const { return static_cast<RectTransform&>(GetTransform()); }

  protected:
    void Awake() override;
    void OnEnable() override { SetDirty(); }
    void OnDisable() override;
    void SetDirty();

    float TotalMin(int axis) const { return m_totalMin[axis]; }
    float TotalPreferred(int axis) const { return m_totalPreferred[axis]; }
    float TotalFlexible(int axis) const { return m_totalFlexible[axis]; }
    void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
    // Offset from the rect's edge where content of `required` size starts on an axis.
    float GetStartOffset(int axis, float required) const;
    float GetAlignmentOnAxis(int axis) const;
    // Places a child at `pos` from the top-left along an axis, with `size` (or its own size).
    void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
    void SetChildAlongAxis(RectTransform& child, int axis, float pos);

    DrivenRectTracker m_tracker;

  private:
    RectOffset m_padding;
    TextAnchor m_childAlignment = TextAnchor::UpperLeft;
    std::vector<RectTransform*> m_rectChildren;
    float m_totalMin[2] = {0, 0}, m_totalPreferred[2] = {0, 0}, m_totalFlexible[2] = {0, 0};
};

} // namespace tilehost::engine
