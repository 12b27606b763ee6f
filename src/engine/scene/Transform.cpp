/*
 * Keeps placement in local terms and works out world values on request by walking m_parent up to
 * the root; the world setters convert their value to a local one and pass it to the local setters.
 * The parent link and the parent's child list are two halves of one relation, with the World's
 * root list standing in for the child list when there is no parent, so relinking has to change
 * both sides. Changes bump process-wide counters that caches compare, and a move to another parent
 * also has the World refresh activation.
 */
#include "engine/scene/Transform.h"

#include "engine/core/Error.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace tilehost::engine {

// All refusals come before the first write, so a throw leaves the hierarchy as it was.
void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    // Naming the present parent keeps the sibling position and runs no callbacks.
    if (parent == m_parent) return;
    if (GetGameObject().IsBeingDestroyed() || (parent && parent->GetGameObject().IsBeingDestroyed()))
        throw Error("cannot move '" + Name() + "' while it or its new parent is being destroyed");
    // Only an object with children can be made its own ancestor; a lone one is checked at once.
    if (parent != nullptr && (parent == this || (!m_children.empty() && parent->IsChildOf(*this))))
        throw Error("cannot make '" + Name() + "' a child of itself or of its own descendant '" +
                    parent->Name() + "'");
    if (parent != nullptr && &parent->GetWorld() != &GetWorld())
        throw Error("cannot move '" + Name() + "' into another world");
    // Placement is read up the chain only when it is to be kept.
    const Vector3 world = worldPositionStays ? Position() : Vector3{};
    // World values must be read before m_parent changes, because the getters walk the chain
    // through it.
    const Vector3 scale = worldPositionStays ? LossyScale() : Vector3::One();
    const Quaternion rotation = worldPositionStays ? Rotation() : Quaternion{};
    Transform* oldParent = m_parent;
    if (m_parent != nullptr)
        std::erase(m_parent->m_children, this);
    else
        GetWorld().RemoveRoot(GetGameObject());
    m_parent = parent;
    if (parent != nullptr)
        parent->m_children.push_back(this);
    else
        GetWorld().AddRoot(GetGameObject());
    // The world setters convert through m_parent, so this has to follow the relinking.
    if (worldPositionStays) {
        // A world scale of 6 under a parent whose lossy scale is 2 becomes a local 3; an axis on
        // which the parent's scale is zero gets 0 instead of a division by zero.
        const Vector3 parentScale = parent ? parent->LossyScale() : Vector3::One();
        auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        m_localScale = {div(scale.x, parentScale.x), div(scale.y, parentScale.y),
                        div(scale.z, parentScale.z)};
        SetRotation(rotation);
        SetPosition(world);
    }
    NoteHierarchyChange();
    // Activation depends on the new parent's state, so it is refreshed only once the links are in
    // place. It may run Awake, OnEnable or OnDisable before the parents are told of the change.
    GetWorld().RefreshActivation(GetGameObject());
    if (oldParent != nullptr) oldParent->OnChildrenChanged();
    if (parent != nullptr) parent->OnChildrenChanged();
    OnParentChanged();
}

Transform& Transform::Root()
{
    Transform* t = this;
    while (t->m_parent != nullptr)
        t = t->m_parent;
    return *t;
}

Transform* Transform::GetChild(int index) const
{
    if (index < 0 || index >= ChildCount()) return nullptr;
    return m_children[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const
{
    if (m_parent == nullptr) {
        auto roots = GetWorld().RootObjects();
        auto it = std::find(roots.begin(), roots.end(), &GetGameObject());
        // A root that is no longer in the world's list reports 0.
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto& siblings = m_parent->m_children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index)
{
    auto move = [index](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        // The size is taken after the erase, so it counts only the other siblings: with four
        // siblings, index 9 is clamped to 3, the last place. SetAsLastSibling relies on this with
        // its huge index.
        const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + clamped, item);
    };
    NoteHierarchyChange();
    if (m_parent != nullptr) {
        move(m_parent->m_children, this);
        m_parent->OnChildrenChanged();
    } else {
        move(GetWorld().m_roots, &GetGameObject());
    }
}

bool Transform::IsChildOf(const Transform& ancestor) const
{
    for (const Transform* t = this; t != nullptr; t = t->m_parent)
        if (t == &ancestor) return true;
    return false;
}

// Takes the first child that matches each part and does not go back: if two children are named "a"
// and only the second has a "b", "a/b" finds nothing. "a/b" is cut into "a" and the rest "b"; a
// trailing slash leaves an empty rest, which ends the loop.
Transform* Transform::Find(std::string_view nameOrPath) const
{
    const Transform* current = this;
    while (!nameOrPath.empty()) {
        const auto slash = nameOrPath.find('/');
        const auto part = nameOrPath.substr(0, slash);
        nameOrPath = slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* child : current->m_children) {
            if (child->Name() == part) {
                next = child;
                break;
            }
        }
        if (next == nullptr) return nullptr;
        current = next;
    }
    // Still being at the start means the path was empty, which counts as not found.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

Vector3 Transform::LossyScale() const
{
    Vector3 scale = m_localScale;
    for (const Transform* t = m_parent; t != nullptr; t = t->m_parent)
        scale = Vector3::Scale(scale, t->m_localScale);
    return scale;
}

void Transform::SetLocalRotation(Quaternion rotation)
{
    if (!rotation.Normalize())
        throw Error("the rotation of '" + Name() + "' must be finite and not all zero");
    // Returning here also keeps the Euler angles last given, rather than replacing them with
    // angles derived from the same rotation.
    if (rotation == m_localRotation) return;
    m_localRotation = rotation;
    m_localEuler = rotation.EulerAngles();
    NoteChange();
}

void Transform::SetLocalEulerAngles(Vector3 degrees)
{
    if (!std::isfinite(degrees.x) || !std::isfinite(degrees.y) || !std::isfinite(degrees.z))
        throw Error("the Euler angles of '" + Name() + "' must be finite");
    const Vector3 euler{NormalizedDegrees(degrees.x), NormalizedDegrees(degrees.y),
                        NormalizedDegrees(degrees.z)};
    // Angles are compared, not rotations, so other angles that describe the same turn are still
    // stored and reported back.
    if (euler == m_localEuler) return;
    m_localEuler = euler;
    m_localRotation = Quaternion::Euler(euler);
    NoteChange();
}

Quaternion Transform::Rotation() const
{
    Quaternion q = m_localRotation;
    // Each parent's rotation is multiplied on the left, giving root * ... * parent * local; the
    // order matters because quaternion products do not commute.
    for (const Transform* t = m_parent; t != nullptr; t = t->m_parent)
        if (!t->m_localRotation.IsIdentity()) q = t->m_localRotation * q;
    return q;
}

void Transform::SetRotation(Quaternion world)
{
    // Solves parent * local = world for the local rotation. The check for a usable rotation is
    // left to SetLocalRotation.
    SetLocalRotation(m_parent ? m_parent->Rotation().Inverse() * world : world);
}

void Transform::Rotate(Vector3 degrees)
{
    SetLocalRotation(m_localRotation * Quaternion::Euler(degrees));
}

Vector3 Transform::TransformPoint(Vector3 local) const
{
    Vector3 p = local;
    // With scale 2, no rotation and position (10, 0, 0), the local point (1, 0, 0) becomes (2, 0,
    // 0) and then (12, 0, 0). The position is read through the virtual LocalPosition, so a
    // subclass that computes it is respected.
    for (const Transform* t = this; t != nullptr; t = t->m_parent) {
        p = Vector3::Scale(p, t->m_localScale);
        if (!t->m_localRotation.IsIdentity()) p = t->m_localRotation.Rotate(p);
        p = p + t->LocalPosition();
    }
    return p;
}

Matrix3x4 Transform::LocalToWorldMatrix() const
{
    // Built from this transform up, in the order TransformPoint and LossyScale take: unrotated,
    // its translation is TransformPoint of the origin and its diagonal LossyScale, to the bit.
    Matrix3x4 m = Matrix3x4::TRS(LocalPosition(), m_localRotation, m_localScale);
    for (const Transform* t = m_parent; t != nullptr; t = t->m_parent)
        m = Matrix3x4::TRS(t->LocalPosition(), t->m_localRotation, t->m_localScale) * m;
    return m;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const
{
    // From the root down, without recursion: chains may be deeper than the call stack.
    std::vector<const Transform*> chain;
    for (const Transform* t = this; t != nullptr; t = t->m_parent)
        chain.push_back(t);
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    Vector3 p = world;
    // Undoes TransformPoint's steps in reverse order at each level: subtract the position, turn
    // back, divide by the scale. With scale 2 and position 10, a world x of 12 gives 2 and then 1.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Vector3 d = p - (*it)->LocalPosition();
        if (!(*it)->m_localRotation.IsIdentity()) d = (*it)->m_localRotation.Inverse().Rotate(d);
        const Vector3 s = (*it)->m_localScale;
        p = {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
    }
    return p;
}

Vector3 Transform::Position() const
{
    // The local position is a point in the parent's space, so this transform's own scale and
    // rotation play no part.
    return m_parent ? m_parent->TransformPoint(LocalPosition()) : LocalPosition();
}

void Transform::SetPosition(Vector3 world)
{
    SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(world) : world);
}

void Transform::TakeOver(Transform& old)
{
    m_parent = old.m_parent;
    m_children = std::move(old.m_children);
    old.m_children.clear();
    for (Transform* child : m_children)
        child->m_parent = this;
    // Replacing in place keeps the sibling order. A root needs no such step, since the world's
    // root list holds game objects, not transforms.
    if (m_parent != nullptr)
        std::replace(m_parent->m_children.begin(), m_parent->m_children.end(), &old, this);
    old.m_parent = nullptr;
    m_localPosition = old.LocalPosition();
    m_localScale = old.m_localScale;
    m_localRotation = old.m_localRotation;
    m_localEuler = old.m_localEuler;
    NoteHierarchyChange();
}

} // namespace tilehost::engine
