/*
 * Turns a listener's failure into the message text of EventEmitError.
 */
#include "host/messaging/EventErrors.h"

#include "host/messaging/TypeNames.h"

namespace tilehost::host {

namespace {
std::string EmitMessage(const std::exception_ptr& cause)
{
    ErrorParts parts = SplitError(cause);
    return "Error emit event " + parts.message + " " + parts.trace;
}
} // namespace

// `cause` feeds only the text; the nested_exception base captures whatever exception is being
// handled at construction.
EventEmitError::EventEmitError(const std::exception_ptr& cause) : Error(EmitMessage(cause)) {}

} // namespace tilehost::host
