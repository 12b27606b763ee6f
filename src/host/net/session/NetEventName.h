#pragma once
// Names of the events a client emits on itself besides pushes.

namespace tilehost::host {

struct NetEventName {
    static constexpr const char* EConnected = "connected";
    static constexpr const char* EDisconnect = "disconnect";
};

} // namespace tilehost::host
