#pragma once
// Children in one row (horizontal) or one column (vertical), `spacing` apart. With childControl
// the group sets the children's sizes from their layout sizes (minimum, preferred, then flexible
// share of what is left); with childForceExpand every child counts as flexible.
#include "engine/ui/layout/LayoutGroup.h"

namespace tilehost::engine {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool reverseArrangement = false;

    // Setters that mark the layout for rebuilding (scripts and scenes use them).
    float GetSpacing() const { return spacing; }
    void SetSpacing(float v);
    bool GetChildForceExpandWidth() const { return childForceExpandWidth; }
    void SetChildForceExpandWidth(bool v);
    bool GetChildForceExpandHeight() const { return childForceExpandHeight; }
    void SetChildForceExpandHeight(bool v);
    bool GetChildControlWidth() const { return childControlWidth; }
    void SetChildControlWidth(bool v);
    bool GetChildControlHeight() const { return childControlHeight; }
    void SetChildControlHeight(bool v);
    bool GetReverseArrangement() const { return reverseArrangement; }
    void SetReverseArrangement(bool v);

  protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

  private:
    void ChildSizes(RectTransform& child, int axis, float& min, float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

} // namespace tilehost::engine
