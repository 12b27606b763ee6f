/*
 * Exposes the WebSocket channel to Lua scripts through one chained registration. Opening, closing,
 * pausing and the callback setters are bound straight to member functions, while the two sending
 * entries go through lambdas that choose the overload of Send by argument type. Each Doc call
 * describes the entry just before it, so a new entry and its Doc have to stay together.
 */
#include "host/net/websocket/bind_websocket.h"

#include "host/net/websocket/NetWebSocket.h"
#include "lua/Registry.h"

#include <string_view>

namespace tilehost::host {

void BindNetWebSocket(lua::Registry& r)
{
    // SendBytes copies its view into a NetBytes by range, so the length of the view decides how
    // much is sent: the bytes 01 00 FF go out as three bytes, zero included.
    r.Class<NetWebSocket>("NetWebSocket")
        .Constructor<>()
        .Doc("a WebSocket channel, not yet open")
        .Property("Pause", &NetWebSocket::Pause, &NetWebSocket::SetPause)
        .Doc("while true, arrived events wait instead of being delivered")
        .Method("Open", &NetWebSocket::Open)
        .Doc("url", "connects to the ws:// or wss:// url")
        .Method("Close", &NetWebSocket::Close)
        .Doc("closes the connection")
        // Byte arrays travel as Lua strings too, so binary messages need a name of their own.
        .Method("Send", [](NetWebSocket& ws, const std::string& message) { ws.Send(message); })
        .Doc("message", "sends message as a text message")
        .Method("SendBytes",
                [](NetWebSocket& ws, std::string_view data) { ws.Send(NetBytes(data.begin(), data.end())); })
        .Doc("data", "sends the bytes data as a binary message")
        .Method("OnOpen", &NetWebSocket::OnOpen)
        .Doc("callback(text)", "calls callback(text) once the connection is open")
        .Method("OnClose", &NetWebSocket::OnClose)
        .Doc("callback(reason)", "calls callback(reason) when the connection has closed")
        .Method("OnError", &NetWebSocket::OnError)
        .Doc("callback(error)", "calls callback(error) when the connection fails")
        .Method("OnMessage", &NetWebSocket::OnMessage)
        .Doc("callback(text)", "calls callback(text) for every text message")
        .Method("OnData", &NetWebSocket::OnData)
        .Doc("callback(bytes)", "calls callback(bytes) for every binary message");
}

} // namespace tilehost::host
