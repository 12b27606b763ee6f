#include "host/net/session/MonoHeartBeatService.h"

namespace tilehost::host {

void MonoHeartBeatService::sendHeartBeat()
{
    // A copy: the tick may end the session, which points the callback elsewhere.
    if (std::function<void()> callback = OnSendHeartBeat) callback();
}

} // namespace tilehost::host
