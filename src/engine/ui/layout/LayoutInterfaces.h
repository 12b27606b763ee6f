#pragma once
// What the layout system asks of components. A layout element reports minimum, preferred and
// flexible sizes (negative: no opinion) after its CalculateLayoutInput calls; a layout controller
// sets rects (its children's for a group, its own for a self controller). Horizontal passes run
// before vertical ones, so heights may depend on widths (wrapped text).
namespace tilehost::engine {

// The nine alignments of text and of children in a layout group, rows from the top.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// Inner margins of a layout group in whole units.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

class ILayoutElement {
  public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float MinWidth() const { return -1; }
    virtual float PreferredWidth() const { return -1; }
    virtual float FlexibleWidth() const { return -1; }
    virtual float MinHeight() const { return -1; }
    virtual float PreferredHeight() const { return -1; }
    virtual float FlexibleHeight() const { return -1; }
    // Among elements on one object, the highest priority with an opinion wins.
    virtual int LayoutPriority() const { return 0; }
};

class ILayoutController {
  public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// Sets its children's rects.
class ILayoutGroup : public ILayoutController {};
// Sets its own rect.
class ILayoutSelfController : public ILayoutController {};

// An element that layout groups leave out.
class ILayoutIgnorer {
  public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool IgnoreLayout() const = 0;
};

} // namespace tilehost::engine
