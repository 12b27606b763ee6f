#include "host/net/websocket/bind_websocket.h"

#include "host/net/websocket/NetWebSocket.h"
#include "host/net/websocket/ScriptCallback.h"
#include "lua/Registry.h"

#include <string_view>

namespace tilehost::host {

void BindNetWebSocket(lua::Registry& r)
{
    using TextFunction = lua::Callable<void(std::string)>;
    r.Class<NetWebSocket>("NetWebSocket")
        .Constructor<>()
        .Property("Pause", &NetWebSocket::Pause, &NetWebSocket::SetPause)
        .Method("Open", &NetWebSocket::Open)
        .Method("Close", &NetWebSocket::Close)
        // Byte arrays travel as Lua strings too, so binary messages need a name of their own.
        .Method("Send", [](NetWebSocket& ws, const std::string& message) { ws.Send(message); })
        .Method("SendBytes",
                [](NetWebSocket& ws, std::string_view data) { ws.Send(NetBytes(data.begin(), data.end())); })
        .Method("OnOpen", [](NetWebSocket& ws,
                             TextFunction cb) { ws.OnOpen(ScriptCallback(cb, "NetWebSocket.OnOpen")); })
        .Method("OnClose", [](NetWebSocket& ws,
                              TextFunction cb) { ws.OnClose(ScriptCallback(cb, "NetWebSocket.OnClose")); })
        .Method("OnError", [](NetWebSocket& ws,
                              TextFunction cb) { ws.OnError(ScriptCallback(cb, "NetWebSocket.OnError")); })
        .Method("OnMessage",
                [](NetWebSocket& ws, TextFunction cb) {
                    ws.OnMessage(ScriptCallback(cb, "NetWebSocket.OnMessage"));
                })
        .Method("OnData", [](NetWebSocket& ws, lua::Callable<void(NetBytes)> cb) {
            ws.OnData(ScriptCallback(cb, "NetWebSocket.OnData"));
        });
}

} // namespace tilehost::host
