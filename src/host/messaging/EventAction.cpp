/*
 * Builds the errors for mismatched event types and the warning for skipped listeners.
 */
#include "host/messaging/EventAction.h"

#include "engine/core/Log.h"

namespace tilehost::host::detail {

void ThrowListenerType(const std::type_info& got, const std::string& expected)
{
    throw EventTypeError("listener of type " + TypeName(got) + " given to an event of " + expected);
}

// Also reached when a number does not fit, such as 2.5 for an integer.
void ThrowArgumentType(int position, const std::type_info& got, const std::string& expected)
{
    throw EventTypeError("emit argument " + std::to_string(position) + " is " + TypeName(got) + ", " +
                         expected + " expected");
}

// Only logs; it does not remove the listener itself.
void LogSkippedListener(const std::string& name)
{
    engine::LogWarning("[EventAction.Emit]: listener " + name + " removed: its script environment is gone");
}

} // namespace tilehost::host::detail
