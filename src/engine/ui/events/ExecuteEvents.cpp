/*
 * Logs the text of an exception thrown by a UI handler, with the target object's name.
 */
#include "engine/ui/events/ExecuteEvents.h"

#include "engine/core/Log.h"

namespace tilehost::engine {

void ExecuteEvents::Report(const GameObject& target, const char* what)
{
    LogException(std::string("UI event handler on '") + target.Name() + "': " + what);
}

} // namespace tilehost::engine
