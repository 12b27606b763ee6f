#pragma once
// Errors of event actions and emitters.
#include "engine/core/Error.h"

#include <exception>
#include <string>

namespace tilehost::host {

// A listener or an emit argument of a type the event does not take.
class EventTypeError : public Error {
  public:
    using Error::Error;
};

// A listener failed during Emit: "Error emit event " + its message + " " + its trace. Made inside
// the handler of the listener's error, which it keeps as its cause (nested_ptr()).
class EventEmitError : public Error, public std::nested_exception {
  public:
    explicit EventEmitError(const std::exception_ptr& cause);
    std::exception_ptr Cause() const { return nested_ptr(); }
};

} // namespace tilehost::host
