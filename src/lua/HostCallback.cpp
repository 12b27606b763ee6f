/*
 * Builds the warning for a skipped callback and the member name it shows.
 */
#include "lua/HostCallback.h"

#include "engine/core/Log.h"

namespace tilehost::lua::detail {

void LogSkippedCallback(const std::string& what)
{
    engine::LogWarning("[" + what + "]: callback skipped: its script environment is gone");
}

std::string LogName(std::string member)
{
    // Only the last colon changes: "A:B:C" becomes "A:B.C".
    if (auto colon = member.rfind(':'); colon != std::string::npos) member[colon] = '.';
    return member;
}

} // namespace tilehost::lua::detail
