#pragma once
// The transform of UI objects: a rectangle placed relative to the parent's rectangle by anchors
// (fractions of the parent's size), a pivot (fraction of its own size), an anchored position
// (pivot offset from the anchor reference point) and a size delta (size beyond the anchor span).
// Under a parent without a rectangle, the parent's rectangle is empty at its origin.
#include "engine/scene/Transform.h"

namespace tilehost::engine {

class RectTransform : public Transform {
  public:
    Vector2 AnchorMin() const { return m_anchorMin; }
    void SetAnchorMin(Vector2 v) { m_anchorMin = v; }
    Vector2 AnchorMax() const { return m_anchorMax; }
    void SetAnchorMax(Vector2 v) { m_anchorMax = v; }
    Vector2 Pivot() const { return m_pivot; }
    void SetPivot(Vector2 v) { m_pivot = v; }
    Vector2 AnchoredPosition() const { return m_anchoredPosition; }
    void SetAnchoredPosition(Vector2 v) { m_anchoredPosition = v; }
    Vector2 SizeDelta() const { return m_sizeDelta; }
    void SetSizeDelta(Vector2 v) { m_sizeDelta = v; }

    // The rectangle in local space: its pivot is at the local origin.
    Rect GetRect() const;
    Vector2 Size() const { return GetRect().Size(); }
    // Sets the size along the anchors' span by changing the size delta.
    void SetSize(Vector2 size);

    // The local position follows from the anchors; setting it moves the anchored position.
    Vector3 LocalPosition() const override;
    void SetLocalPosition(Vector3 position) override;

    // Corners in world space: lower-left, upper-left, upper-right, lower-right.
    void GetWorldCorners(Vector3 corners[4]) const;
    // Local point of this rectangle for a world point (and back), through the whole hierarchy.
    Vector2 WorldToLocalPoint(Vector3 world) const;
    Vector3 LocalToWorldPoint(Vector2 local) const;

  protected:
    void TakeOver(Transform& old) override;

  private:
    Rect ParentRect() const;
    Vector2 AnchorReference(const Rect& parent) const; // anchor point of the pivot, parent space

    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_anchoredPosition;
    Vector2 m_sizeDelta{100, 100};
};

} // namespace tilehost::engine
