#include "host/net/devserver/DevServerInbox.h"

#include <utility>

namespace tilehost::host {

using Kind = DevServerEvent::Kind;

void DevServerInbox::OnConnect(engine::WebSocketClientId client, std::string target)
{
    Add({Kind::Connect, client, {}, std::move(target)});
}

void DevServerInbox::OnText(engine::WebSocketClientId client, std::string text)
{
    Add({Kind::Text, client, {}, std::move(text)});
}

void DevServerInbox::OnBinary(engine::WebSocketClientId client, std::vector<std::uint8_t> data)
{
    Add({Kind::Binary, client, std::move(data), {}});
}

void DevServerInbox::OnClose(engine::WebSocketClientId client, std::uint16_t code, std::string reason)
{
    Add({Kind::Ended, client, {}, "closed (" + std::to_string(code) + " " + reason + ")"});
}

void DevServerInbox::OnError(engine::WebSocketClientId client, std::string message)
{
    Add({Kind::Ended, client, {}, "failed: " + message});
}

std::deque<DevServerEvent> DevServerInbox::Take()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_events, {});
}

void DevServerInbox::Wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    m_cv.wait_for(lock, timeout, [this] { return !m_events.empty(); });
}

void DevServerInbox::Add(DevServerEvent event)
{
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    m_cv.notify_one();
}

} // namespace tilehost::host
