#pragma once
// The handle code holds of the WebSocket channel. Constructing one replaces the process's
// channel (NetWebSocketComp::CreateSocket): an older handle then drives nothing and hears nothing.
#include "engine/scene/Handle.h"
#include "host/net/websocket/NetWebSocketComp.h"

#include <string>

namespace tilehost::host {

class NetWebSocket {
  public:
    NetWebSocket();
    virtual ~NetWebSocket() = default;
    NetWebSocket(const NetWebSocket&) = delete;
    NetWebSocket& operator=(const NetWebSocket&) = delete;

    // The channel's pause flag; false (and writes ignored) once the channel was replaced.
    bool Pause() const;
    void SetPause(bool pause);

    void Open(const std::string& url);
    void Close();
    void Send(const std::string& message);
    void Send(const NetBytes& data);

    void OnOpen(NetTextCallback callback);
    void OnClose(NetTextCallback callback);
    void OnError(NetTextCallback callback);
    void OnMessage(NetTextCallback callback);
    void OnData(NetDataCallback callback);

    // The component this handle drives, or null once it was replaced or destroyed.
    NetWebSocketComp* Component() const { return m_webSocket.Get(); }

  protected:
    engine::Handle<NetWebSocketComp> m_webSocket;
};

} // namespace tilehost::host
