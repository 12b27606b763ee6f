#pragma once
// The transform of UI objects: a rectangle placed relative to the parent's rectangle by anchors
// (fractions of the parent's size), a pivot (fraction of its own size), an anchored position
// (pivot offset from the anchor reference point) and a size delta (size beyond the anchor span).
// Under a parent without a rectangle, the parent's rectangle is empty at its origin.
//
// When its rectangle changes size or shape (anchors, pivot, size delta, parent), the object's
// components that implement IRectDimensionsListener hear of it, and so do the descendants whose
// size follows this one (stretching anchors). A change of the children's list or order reaches
// the object's IChildrenChangedListener components. Non-finite values are refused with a warning
// naming the object and the field.
#include "engine/scene/Handle.h"
#include "engine/scene/Transform.h"

namespace tilehost::engine {

// Heard by components on a RectTransform's object when its rectangle changes size or pivot.
class IRectDimensionsListener {
  public:
    virtual ~IRectDimensionsListener() = default;
    virtual void OnRectTransformDimensionsChange() = 0;
};

// Heard by components on an object whose children were added, removed, reordered, activated or
// deactivated.
class IChildrenChangedListener {
  public:
    virtual ~IChildrenChangedListener() = default;
    virtual void OnTransformChildrenChanged() = 0;
};

// Which fields of a RectTransform a layout component drives (owns); bit flags.
enum class DrivenProperties : unsigned {
    None = 0,
    AnchoredPositionX = 1 << 0,
    AnchoredPositionY = 1 << 1,
    AnchorMinX = 1 << 2,
    AnchorMinY = 1 << 3,
    AnchorMaxX = 1 << 4,
    AnchorMaxY = 1 << 5,
    SizeDeltaX = 1 << 6,
    SizeDeltaY = 1 << 7,
    PivotX = 1 << 8,
    PivotY = 1 << 9,
    Scale = 1 << 10,
    AnchoredPosition = AnchoredPositionX | AnchoredPositionY,
    SizeDelta = SizeDeltaX | SizeDeltaY,
    Anchors = AnchorMinX | AnchorMinY | AnchorMaxX | AnchorMaxY,
    Pivot = PivotX | PivotY,
    All = (1 << 11) - 1,
};
constexpr DrivenProperties operator|(DrivenProperties a, DrivenProperties b)
{
    return static_cast<DrivenProperties>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasAny(DrivenProperties set, DrivenProperties flags)
{
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flags)) != 0;
}

// Whether the world point (x, y) lies on the local rect `local` placed by `localToWorld`, edges
// included, its edges `insetMin` (left, bottom) and `insetMax` (right, top) in from the rect's.
// Nothing lies on a rect inset past its size; a flat one holds only the points on its outline.
bool WorldRectContains(const Matrix3x4& localToWorld, Rect local, Vector2 insetMin, Vector2 insetMax,
                       Vector2 point);

class RectTransform : public Transform {
  public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    Vector2 AnchorMin() const { return m_anchorMin; }
    void SetAnchorMin(Vector2 v);
    Vector2 AnchorMax() const { return m_anchorMax; }
    void SetAnchorMax(Vector2 v);
    Vector2 Pivot() const { return m_pivot; }
    void SetPivot(Vector2 v);
    Vector2 AnchoredPosition() const { return m_anchoredPosition; }
    void SetAnchoredPosition(Vector2 v);
    Vector2 SizeDelta() const { return m_sizeDelta; }
    void SetSizeDelta(Vector2 v);
    // Lower-left corner relative to the lower-left anchor, upper-right relative to the upper-right.
    Vector2 OffsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 OffsetMax() const;
    void SetOffsetMax(Vector2 v);

    // The rectangle in local space: its pivot is at the local origin.
    Rect GetRect() const;
    Vector2 Size() const { return GetRect().Size(); }
    // Sets the size along the anchors' span by changing the size delta.
    void SetSize(Vector2 size);
    // The size along one axis, keeping anchors and pivot.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one parent edge, `inset` from it, `size` along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The local position follows from the anchors; setting it moves the anchored position.
    Vector3 LocalPosition() const override;
    void SetLocalPosition(Vector3 position) override;

    // Corners in world space: lower-left, upper-left, upper-right, lower-right. A rotation up the
    // chain turns them with the rectangle.
    void GetWorldCorners(Vector3 corners[4]) const;
    // Whether the world point (x, y) lies on the rectangle as turned and scaled in the world, its
    // edges `insetMin` (left, bottom) and `insetMax` (right, top) in from the rect's, in local units.
    bool ContainsWorldPoint(Vector2 point, Vector2 insetMin = {}, Vector2 insetMax = {}) const;
    // Local point of this rectangle for a world point (and back), through the whole hierarchy.
    Vector2 WorldToLocalPoint(Vector3 world) const;
    Vector3 LocalToWorldPoint(Vector2 local) const;

    // The component that drives (owns) some of this rect's fields, and which; set by layouts
    // through DrivenRectTracker.
    Object* Driver() const { return m_driver.Get(); }
    DrivenProperties Driven() const { return m_driven; }
    void SetDriven(Object* driver, DrivenProperties properties);

    // Tells this object's listeners (and those of descendants whose size follows) that the
    // rectangle changed; the setters call it.
    void SendDimensionsChanged();

  protected:
    void TakeOver(Transform& old) override;
    void OnParentChanged() override;
    void OnChildrenChanged() override;

  private:
    Rect ParentRect() const;
    Vector2 AnchorReference(const Rect& parent) const; // anchor point of the pivot, parent space
    bool Accept(Vector2 v, const char* field) const;   // finite, or a warning

    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_anchoredPosition;
    Vector2 m_sizeDelta{100, 100};
    Handle<Object> m_driver;
    DrivenProperties m_driven = DrivenProperties::None;
};

} // namespace tilehost::engine
