/*
 * Forwards each call to the channel component, which is looked up afresh through the handle every
 * time. Once the component is gone, calls do nothing and a callback passed in is dropped.
 */
#include "host/net/websocket/NetWebSocket.h"

namespace tilehost::host {

// CreateSocket has already reset the component when it returns, so callbacks must be registered
// after construction.
NetWebSocket::NetWebSocket() : m_webSocket(NetWebSocketComp::CreateSocket()) {}

bool NetWebSocket::Pause() const
{
    const NetWebSocketComp* comp = m_webSocket.Get();
    // False means either not paused or no component; Component() tells the two apart.
    return comp != nullptr && comp->Pause();
}

void NetWebSocket::SetPause(bool pause)
{
    if (NetWebSocketComp* comp = m_webSocket.Get()) comp->SetPause(pause);
}

void NetWebSocket::Open(const std::string& url)
{
    if (NetWebSocketComp* comp = m_webSocket.Get()) comp->Open(url);
}

void NetWebSocket::Close()
{
    if (NetWebSocketComp* comp = m_webSocket.Get()) comp->Close();
}

void NetWebSocket::Send(const std::string& message)
{
    if (NetWebSocketComp* comp = m_webSocket.Get()) comp->Send(message);
}

void NetWebSocket::Send(const NetBytes& data)
{
    if (NetWebSocketComp* comp = m_webSocket.Get()) comp->Send(data);
}

void NetWebSocket::OnOpen(NetTextCallback callback)
{
    // The callback is stored in the component, not in this handle, so it is lost when the
    // component is reset or replaced.
    if (NetWebSocketComp* comp = m_webSocket.Get()) comp->OnOpen(std::move(callback));
}

void NetWebSocket::OnClose(NetTextCallback callback)
{
    if (NetWebSocketComp* comp = m_webSocket.Get()) comp->OnClose(std::move(callback));
}

void NetWebSocket::OnError(NetTextCallback callback)
{
    if (NetWebSocketComp* comp = m_webSocket.Get()) comp->OnError(std::move(callback));
}

void NetWebSocket::OnMessage(NetTextCallback callback)
{
    if (NetWebSocketComp* comp = m_webSocket.Get()) comp->OnMessage(std::move(callback));
}

void NetWebSocket::OnData(NetDataCallback callback)
{
    if (NetWebSocketComp* comp = m_webSocket.Get()) comp->OnData(std::move(callback));
}

} // namespace tilehost::host
