#include "host/net/websocket/bind_websocket.h"

#include "host/net/websocket/NetWebSocket.h"
#include "lua/Registry.h"

#include <string_view>

namespace tilehost::host {

void BindNetWebSocket(lua::Registry& r)
{
    r.Class<NetWebSocket>("NetWebSocket")
        .Constructor<>()
        .Property("Pause", &NetWebSocket::Pause, &NetWebSocket::SetPause)
        .Method("Open", &NetWebSocket::Open)
        .Method("Close", &NetWebSocket::Close)
        // Byte arrays travel as Lua strings too, so binary messages need a name of their own.
        .Method("Send", [](NetWebSocket& ws, const std::string& message) { ws.Send(message); })
        .Method("SendBytes",
                [](NetWebSocket& ws, std::string_view data) { ws.Send(NetBytes(data.begin(), data.end())); })
        .Method("OnOpen", &NetWebSocket::OnOpen)
        .Method("OnClose", &NetWebSocket::OnClose)
        .Method("OnError", &NetWebSocket::OnError)
        .Method("OnMessage", &NetWebSocket::OnMessage)
        .Method("OnData", &NetWebSocket::OnData);
}

} // namespace tilehost::host
