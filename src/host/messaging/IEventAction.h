#pragma once
// The untyped face of an event action, so that a keyed emitter can hold events of different
// signatures in one table. Listeners and arguments cross it as std::any; each event converts
// them to its own types and throws EventTypeError when they do not fit.
#include <any>
#include <cstddef>
#include <typeinfo>
#include <vector>

namespace tilehost::host {

// Untyped emit arguments; an empty std::any is "none".
using Arguments = std::vector<std::any>;

class IEventAction {
  public:
    virtual ~IEventAction() = default;

    virtual void Once(const std::any& oListener) = 0;
    virtual void On(const std::any& oListener) = 0;
    virtual void RemoveListener(const std::any& oListener) = 0;
    virtual void RemoveAllListeners() = 0;
    // Removes every entry bound to `obj` and every once-registration of a listener bound to it.
    virtual void RemoveAllListenersByObj(const void* obj) = 0;
    virtual void Emit(const Arguments& args) = 0;
    // The type of the argument at `position` (from 0); typeid(void) past the last one.
    virtual const std::type_info& ArgumentType(std::size_t position) const = 0;
};

} // namespace tilehost::host
