/*
 * Answers transform, world and name requests through the owning game object, so m_gameObject must
 * be set before any of these calls.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"

namespace tilehost::engine {

Transform& Component::GetTransform() const
{
    return m_gameObject->GetTransform();
}

World& Component::GetWorld() const
{
    return m_gameObject->GetWorld();
}

const std::string& Component::Name() const
{
    return m_gameObject->Name();
}

void Component::SetName(std::string name)
{
    m_gameObject->SetName(std::move(name));
}

} // namespace tilehost::engine
