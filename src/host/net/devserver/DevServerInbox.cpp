/*
 * Carries a WebSocket server's events over to the polling thread through one queue guarded by a
 * mutex. The handler overrides wrap their arguments in an event and pass it to Add, which also
 * counts the client's waiting bytes. WantsMore refuses a client whose count has reached the limit
 * and remembers it, so that Take can name it for resuming when it empties the queue.
 */
#include "host/net/devserver/DevServerInbox.h"

#include <algorithm>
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

bool DevServerInbox::WantsMore(engine::WebSocketClientId client)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_bytes.find(client);
    // Tested before more is read, so the message that crosses the limit is still queued: with a
    // limit of 1000, a client with 900 waiting may add 300 and is refused at 1200.
    if (found == m_bytes.end() || found->second < m_maxBytesPerClient) return true;
    m_heldBack.insert(client);
    return false;
}

std::deque<DevServerEvent> DevServerInbox::Take(std::vector<engine::WebSocketClientId>& heldBack)
{
    std::lock_guard lock(m_mutex);
    heldBack.assign(m_heldBack.begin(), m_heldBack.end());
    m_heldBack.clear();
    // Reset under the same lock as the queue: a count that outlived its events would hold a client
    // back with nothing waiting.
    m_bytes.clear();
    return std::exchange(m_events, {});
}

std::size_t DevServerInbox::MostQueuedBytes()
{
    std::lock_guard lock(m_mutex);
    return m_mostQueued;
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
        if (event.kind == Kind::Ended) {
            // The client's earlier messages stay queued ahead of this event; only its accounting
            // goes, so Take does not offer an ended connection for resuming.
            m_bytes.erase(event.client);
            m_heldBack.erase(event.client);
        } else if (const std::size_t size = event.data.size() + event.text.size(); size > 0) {
            std::size_t& waiting = m_bytes[event.client];
            waiting += size;
            m_mostQueued = std::max(m_mostQueued, waiting);
        }
        m_events.push_back(std::move(event));
    }
    // Outside the lock, so the woken thread does not at once block on the mutex.
    m_cv.notify_one();
}

} // namespace tilehost::host
