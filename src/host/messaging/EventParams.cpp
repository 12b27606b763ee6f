/*
 * Reads and writes event parameters in a dictionary that both constructors guarantee, so Get and
 * Set dereference it unchecked.
 */
#include "host/messaging/EventParams.h"

#include "engine/core/Error.h"

namespace tilehost::host {

EventParams::EventParams() : m_param(std::make_shared<Dictionary>()) {}

EventParams::EventParams(std::shared_ptr<Dictionary> param) : m_param(std::move(param))
{
    if (!m_param) throw Error("EventParams: no dictionary given");
}

std::any EventParams::Get(const Key& key) const
{
    // find, unlike operator[], inserts nothing for an absent key.
    auto it = m_param->find(key);
    return it == m_param->end() ? std::any() : it->second;
}

void EventParams::Set(Key key, std::any value)
{
    (*m_param)[std::move(key)] = std::move(value);
}

} // namespace tilehost::host
