#pragma once
// Sizes of a rect for layout, from the layout elements on its object: along an axis (0
// horizontal, 1 vertical) the minimum, the preferred (never below the minimum) and the flexible
// size. Among the enabled elements the highest priority with a value of 0 or more wins; ties
// take the largest value.
#include "engine/ui/layout/LayoutInterfaces.h"

namespace tilehost::engine {

class RectTransform;

class LayoutUtility {
  public:
    static float GetMinSize(const RectTransform& rect, int axis);
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    // Whether a layout group leaves this object out.
    static bool IgnoresLayout(const RectTransform& rect);
};

} // namespace tilehost::engine
