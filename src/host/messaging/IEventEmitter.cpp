/*
 * Routes named events to typed actions through their untyped face. On and Once funnel into
 * Subscribe, which creates the name's action when there is none; removal, Emit and the type query
 * go through Find, which never creates one. The first subscription fixes the name's kind until
 * Clear, even when its listener is none: after an IntListener, a StringListener under the same
 * name throws.
 */
#include "host/messaging/IEventEmitter.h"

namespace tilehost::host {

// `Action` matters only for a new name; an existing entry is returned whatever its kind, and its
// own conversion then accepts or rejects the listener.
template <class Action> IEventAction& IEventEmitter::AddEventAction(const std::string& name)
{
    auto& entry = m_eventCntr[name];
    if (!entry) entry = std::make_shared<Action>();
    return *entry;
}

template <class... A>
void IEventEmitter::Subscribe(const std::string& name, const Listener<A...>& listener, bool once)
{
    // Through the untyped face: an entry of another kind rejects the listener.
    IEventAction& action = AddEventAction<EventAction<A...>>(name);
    // any_cast matches exact types, so the any must hold the very Listener<A...> that the action
    // was built with.
    if (once)
        action.Once(std::any(listener));
    else
        action.On(std::any(listener));
}

// An unknown name is ignored, but a listener of another kind throws here too, since the action
// converts it before searching.
template <class... A> void IEventEmitter::Unsubscribe(const std::string& name, const Listener<A...>& listener)
{
    if (auto action = Find(name)) action->RemoveListener(std::any(listener));
}

// The overloads from here on instantiate the private templates, whose bodies exist only in this
// .cpp; a further listener kind needs its own overloads.
void IEventEmitter::On(const std::string& name, const ParamsListener& l)
{
    Subscribe(name, l, false);
}
void IEventEmitter::On(const std::string& name, const VoidListener& l)
{
    Subscribe(name, l, false);
}
void IEventEmitter::On(const std::string& name, const IntListener& l)
{
    Subscribe(name, l, false);
}
void IEventEmitter::On(const std::string& name, const StringListener& l)
{
    Subscribe(name, l, false);
}
void IEventEmitter::On(const std::string& name, const SceneObjectListener& l)
{
    Subscribe(name, l, false);
}
void IEventEmitter::On(const std::string& name, const JsonListener& l)
{
    Subscribe(name, l, false);
}

void IEventEmitter::Once(const std::string& name, const ParamsListener& l)
{
    Subscribe(name, l, true);
}
void IEventEmitter::Once(const std::string& name, const VoidListener& l)
{
    Subscribe(name, l, true);
}
void IEventEmitter::Once(const std::string& name, const IntListener& l)
{
    Subscribe(name, l, true);
}
void IEventEmitter::Once(const std::string& name, const StringListener& l)
{
    Subscribe(name, l, true);
}
void IEventEmitter::Once(const std::string& name, const SceneObjectListener& l)
{
    Subscribe(name, l, true);
}
void IEventEmitter::Once(const std::string& name, const JsonListener& l)
{
    Subscribe(name, l, true);
}

void IEventEmitter::RemoveListener(const std::string& name, const ParamsListener& l)
{
    Unsubscribe(name, l);
}
void IEventEmitter::RemoveListener(const std::string& name, const VoidListener& l)
{
    Unsubscribe(name, l);
}
void IEventEmitter::RemoveListener(const std::string& name, const IntListener& l)
{
    Unsubscribe(name, l);
}
void IEventEmitter::RemoveListener(const std::string& name, const StringListener& l)
{
    Unsubscribe(name, l);
}
void IEventEmitter::RemoveListener(const std::string& name, const SceneObjectListener& l)
{
    Unsubscribe(name, l);
}
void IEventEmitter::RemoveListener(const std::string& name, const JsonListener& l)
{
    Unsubscribe(name, l);
}

void IEventEmitter::Emit(const std::string& name, const Arguments& args)
{
    // Held for the pass: a listener may Clear the table.
    if (auto action = Find(name)) action->Emit(args);
}

void IEventEmitter::RemoveAllListeners(const std::string& name)
{
    if (auto action = Find(name)) action->RemoveAllListeners();
}

// Emptied actions stay in the table, so the loop's iterator remains valid. A null `obj` removes
// nothing.
void IEventEmitter::RemoveAllListenersByObj(const void* obj)
{
    for (const auto& [name, action] : m_eventCntr)
        action->RemoveAllListenersByObj(obj);
}

// An Emit in progress co-owns its action, so the owner pointer held by once-registrations stays
// valid until that pass ends.
void IEventEmitter::Clear()
{
    m_eventCntr.clear();
}

std::shared_ptr<IEventAction> IEventEmitter::Find(const std::string& name) const
{
    auto it = m_eventCntr.find(name);
    return it == m_eventCntr.end() ? nullptr : it->second;
}

const std::type_info& IEventEmitter::ArgumentType(const std::string& name, std::size_t position) const
{
    // The type_info has static lifetime, so the returned reference may outlive `action`.
    auto action = Find(name);
    return action ? action->ArgumentType(position) : typeid(void);
}

} // namespace tilehost::host
