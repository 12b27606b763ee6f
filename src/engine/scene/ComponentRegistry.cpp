/*
 * Holds the component classes in registration order and finds them by name or by C++ type. Add is
 * the one way in: it checks the name and type, stores the class and empties both lookup caches.
 * Resolve and the type_info form of Find fill those caches from linear scans. They do so although
 * const, so lookups must not run on several threads at once without a lock.
 */
#include "engine/scene/ComponentRegistry.h"

#include "engine/scene/RectTransform.h"

namespace tilehost::engine {

ComponentRegistry::ComponentRegistry()
{
    // The pointer stays valid as more classes are registered, since m_classes holds each class
    // through its own unique_ptr. Euler angles are file-only because localRotation already carries
    // the same value to clones.
    m_transform =
        &Register<Transform>("Transform")
             .Field("localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition)
             .Field("localScale", &Transform::LocalScale, &Transform::SetLocalScale)
             .FileOnlyField("localEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles)
             .Field("localRotation", &Transform::LocalRotation, &Transform::SetLocalRotation)
             .Class();
    // Fields are not taken over from Transform automatically, so the shared ones are listed again
    // here. localPosition is left out, and anchoredPosition is offered for placement instead.
    m_rectTransform =
        &Register<RectTransform>("RectTransform")
             .Field("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
             .Field("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
             .Field("pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
             .Field("anchoredPosition", &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition)
             .Field("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
             .Field("localScale", &Transform::LocalScale, &Transform::SetLocalScale)
             .FileOnlyField("localEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles)
             .Field("localRotation", &Transform::LocalRotation, &Transform::SetLocalRotation)
             .Class();
}

ComponentClass& ComponentRegistry::Add(std::string fullName, std::type_index type,
                                       std::function<std::unique_ptr<Component>()> create)
{
    if (fullName.empty() || fullName.front() == '.' || fullName.back() == '.')
        throw Error("invalid component class name '" + fullName + "'");
    // Every check runs before anything is stored, so a rejected registration leaves the registry
    // as it was.
    for (const auto& c : m_classes) {
        if (c->fullName == fullName) throw Error("component class '" + fullName + "' is registered twice");
        if (c->type == type)
            throw Error("component class '" + fullName + "' is already registered as '" + c->fullName + "'");
    }
    auto c = std::make_unique<ComponentClass>();
    // The last dot splits: "A.B.C" becomes name "C" in namespace "A.B". Both parts are copied out
    // before fullName is moved away below.
    const auto dot = fullName.rfind('.');
    c->name = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    c->nameSpace = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    c->fullName = std::move(fullName);
    c->type = type;
    c->create = std::move(create);
    m_classes.push_back(std::move(c));
    m_byTypeInfo.clear(); // it may remember this type as unregistered
    m_byName.clear();     // a name may now have an earlier match
    return *m_classes.back();
}

const ComponentClass* ComponentRegistry::Resolve(std::string_view name) const
{
    // Scripts add components by name on every spawn; the scan below reads every class's names.
    if (auto known = m_byName.find(name); known != m_byName.end()) return known->second;
    // The cached key is a copy of the name, so the caller's string_view need not outlive the call.
    const ComponentClass* found = Search(name);
    // Misses are not kept: the names asked are the scripts' own and need not be few.
    if (found != nullptr) m_byName.emplace(name, found);
    return found;
}

const ComponentClass* ComponentRegistry::Search(std::string_view name) const
{
    for (const auto& c : m_classes)
        if (c->options.application && c->fullName == name) return c.get();
    for (const auto& c : m_classes)
        if (c->fullName == name) return c.get();
    // Plain names may repeat across namespaces, and the earliest registered wins. "AudioManager"
    // finds "Game.AudioManager" only if no class has "AudioManager" as its full name.
    for (const auto& c : m_classes)
        if (c->name == name) return c.get();
    return nullptr;
}

const ComponentClass* ComponentRegistry::Find(std::type_index type) const
{
    for (const auto& c : m_classes)
        if (c->type == type) return c.get();
    return nullptr;
}

const ComponentClass* ComponentRegistry::Find(const std::type_info& type) const
{
    // The key is the address of the type_info. Should one type have two such objects, each gets
    // its own entry with the same answer, because the scan compares the types themselves.
    if (auto known = m_byTypeInfo.find(&type); known != m_byTypeInfo.end()) return known->second;
    const ComponentClass* found = Find(std::type_index(type));
    // A nullptr answer is remembered too, so repeated questions about an unregistered type skip
    // the scan until Add clears the map.
    m_byTypeInfo.emplace(&type, found);
    return found;
}

const ComponentClass& ComponentRegistry::Require(std::string_view name) const
{
    // For callers that cannot go on without the class: the reference is valid for as long as the
    // registry lives.
    if (const auto* c = Resolve(name)) return *c;
    throw Error("no component class named '" + std::string(name) + "'");
}

} // namespace tilehost::engine
