#pragma once
// Why a session ended, as handed to Disconnect and the scripts' disconnect callback.
#include <cstdint>

namespace tilehost::host {

struct NetError {
    static constexpr std::int32_t SocketClose = 1;  // the socket closed
    static constexpr std::int32_t SocketError = 2;  // the socket reported an error
    static constexpr std::int32_t TimeOut = 3;      // no heartbeat or data for twice the interval
    static constexpr std::int32_t Kick = 4;         // the server sent a kick package
    static constexpr std::int32_t MsgTypeError = 5; // a package the current state does not accept
};

} // namespace tilehost::host
