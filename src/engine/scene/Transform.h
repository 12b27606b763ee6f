#pragma once
// Placement of a game object in the hierarchy: parent, ordered children, local position, rotation
// and scale. A local point is scaled, then turned, then moved by the local position, and that is
// the parent's local point: so a parent's rotation turns its children's positions too.
#include "engine/core/Matrix.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tilehost::engine {

class Transform : public Component {
  public:
    Transform* Parent() const { return m_parent; }
    // Moves this object under `parent` (nullptr: a root) as its last child. With
    // `worldPositionStays` the world placement is kept, otherwise the local one. A parent that
    // is this transform or one of its descendants is refused with a tilehost::Error.
    void SetParent(Transform* parent, bool worldPositionStays = false);
    Transform& Root();

    int ChildCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const; // nullptr when out of range
    const std::vector<Transform*>& Children() const { return m_children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index); // clamped to the sibling range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    bool IsChildOf(const Transform& ancestor) const; // true for itself too

    // A direct child by name, or a descendant by a "a/b/c" path; nullptr when there is none.
    // Inactive children are found too.
    Transform* Find(std::string_view nameOrPath) const;

    virtual Vector3 LocalPosition() const { return m_localPosition; }
    virtual void SetLocalPosition(Vector3 position)
    {
        m_localPosition = position;
        NoteChange();
    }
    Vector3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 scale)
    {
        if (scale == m_localScale) return;
        m_localScale = scale;
        NoteChange();
    }
    // Product of the scales up the chain (with rotations a world scale can be a skew; this is
    // the nearest plain scale for it).
    Vector3 LossyScale() const;

    Quaternion LocalRotation() const { return m_localRotation; }
    // A rotation without length or with non-finite parts is refused with a tilehost::Error.
    void SetLocalRotation(Quaternion rotation);
    // The Euler angles last given (each in [0, 360)), or those of the last rotation set.
    Vector3 LocalEulerAngles() const { return m_localEuler; }
    void SetLocalEulerAngles(Vector3 degrees);
    Quaternion Rotation() const; // world rotation
    void SetRotation(Quaternion world);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // Turns by the Euler angles about the object's own axes (after its present rotation).
    void Rotate(Vector3 degrees);
    // Scale, rotation and position of this transform and its parents: local points to world ones.
    Matrix3x4 LocalToWorldMatrix() const;

    Vector3 Position() const; // world position
    void SetPosition(Vector3 world);
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const; // a zero scale maps to zero on that axis

    // Counts changes of any transform's placement or parent (process-wide), so that caches of
    // world placement know when they may still be used.
    static std::uint64_t ChangeCount() { return s_changes; }
    static void NoteChange() { ++s_changes; }
    // Counts changes of the hierarchy: parents, sibling order, activation (process-wide).
    static std::uint64_t HierarchyChangeCount() { return s_hierarchyChanges; }
    static void NoteHierarchyChange()
    {
        ++s_hierarchyChanges;
        ++s_changes;
    }

  protected:
    friend class GameObject;
    friend class World;
    // Copies hierarchy links and placement from the transform this one replaces.
    virtual void TakeOver(Transform& old);
    // After this transform moved to another parent.
    virtual void OnParentChanged() {}
    // After a child was added, removed, moved among its siblings, activated or deactivated.
    virtual void OnChildrenChanged() {}

    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Vector3 m_localPosition;
    Vector3 m_localScale = Vector3::One();
    Quaternion m_localRotation;
    Vector3 m_localEuler;
    static inline std::uint64_t s_changes = 0;
    static inline std::uint64_t s_hierarchyChanges = 0;
};

} // namespace tilehost::engine
