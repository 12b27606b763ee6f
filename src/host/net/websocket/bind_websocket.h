#pragma once
// The script surface of the WebSocket channel.
namespace tilehost::lua {
class Registry;
}

namespace tilehost::host {

// Registers NetWebSocket at the top of Host (the base of Transporter).
void BindNetWebSocket(lua::Registry& r);

} // namespace tilehost::host
