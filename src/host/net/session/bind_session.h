#pragma once
// The script surface of the socket session.
namespace tilehost::lua {
class Registry;
}

namespace tilehost::host {

// Registers NetWebSocket, Transporter, Protocol and QuinceClient with their enumerations, and
// NetError and NetEventName, at the top of Host. QuinceClient gets the emitter's members when
// the messaging bindings were registered first.
void BindNet(lua::Registry& r);

} // namespace tilehost::host
