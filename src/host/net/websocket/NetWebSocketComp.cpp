/*
 * Runs one WebSocket channel across two threads: a connection's handler appends events to a locked
 * inbox, and Update takes them out on the main thread and calls the stored callbacks. Open gives
 * each connection a serial, and Update discards events whose serial is not the newest. A
 * connection being closed or replaced moves to m_closing and stays there until its handler has
 * seen the end. CreateSocket hands that list on to the next component, while OnDestroy waits a
 * limited time for it.
 */
#include "host/net/websocket/NetWebSocketComp.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/websocket/WebSocketConnection.h"
#include "host/core/Common.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace tilehost::host {

engine::Handle<NetWebSocketComp> NetWebSocketComp::m_instance;

namespace {
constexpr const char* kErrorBanner =
    "==========----------[NetWebSocketComp.HandleSocketError]----------==========";
// Shared by all components, so no two connections get the same serial. The first is 1, which
// leaves m_current's initial 0 matching none.
std::atomic<std::uint64_t> s_connectionSerial{0};
} // namespace

// The five connection handlers: on the I/O thread they only append to the inbox.
class NetWebSocketComp::Handler final : public engine::IWebSocketHandler {
  public:
    Handler(std::shared_ptr<Inbox> inbox, std::uint64_t serial, std::size_t maxQueuedBytes)
        : m_inbox(std::move(inbox)), m_serial(serial), m_maxQueuedBytes(maxQueuedBytes)
    {
    }

    bool WantsMore() override
    {
        std::lock_guard lock(m_inbox->lock);
        // The bound is tested only here, not in Add, so the queue can exceed it: one byte below
        // the limit still allows another message of whatever size.
        return m_inbox->bytes < m_maxQueuedBytes;
    }

    void OnOpen() override { Add(NetEventMessage::Type::onOpen, {}); }
    void OnText(std::string text) override { Add(NetEventMessage::Type::onMessage, std::move(text)); }
    void OnBinary(std::vector<std::uint8_t> data) override
    {
        Add(NetEventMessage::Type::onData, {}, std::move(data));
    }
    void OnClose(std::uint16_t, std::string reason) override
    {
        m_ended = true;
        Add(NetEventMessage::Type::onClose, std::move(reason));
    }
    void OnError(const engine::WebSocketErrorInfo& error) override
    {
        m_ended = true;
        std::string text = ErrorText(error);
        if (!text.empty()) engine::LogInfo(std::string(kErrorBanner) + "\n" + text);
        Add(NetEventMessage::Type::onError, std::move(text));
    }

    bool Ended() const { return m_ended; }

  private:
    void Add(NetEventMessage::Type type, std::string msg, NetBytes data = {})
    {
        std::lock_guard lock(m_inbox->lock);
        // Update subtracts the same sum when it takes the event, so both places must count alike
        // or the bound drifts.
        m_inbox->bytes += msg.size() + data.size();
        m_inbox->queue.push_back(NetEventMessage{type, std::move(msg), std::move(data), m_serial});
        m_inbox->pending.store(true, std::memory_order_release);
    }

    std::shared_ptr<Inbox> m_inbox;
    const std::uint64_t m_serial;
    const std::size_t m_maxQueuedBytes;
    std::atomic<bool> m_ended{false};
};

NetWebSocketComp::NetWebSocketComp() : m_msgQueue(std::make_shared<Inbox>()) {}

NetWebSocketComp::~NetWebSocketComp() = default;

engine::WebSocketSettings& NetWebSocketComp::Settings()
{
    static engine::WebSocketSettings settings;
    return settings;
}

NetWebSocketComp::DrainLimits& NetWebSocketComp::Limits()
{
    static DrainLimits limits;
    return limits;
}

NetWebSocketComp* NetWebSocketComp::Instance()
{
    return m_instance.Get();
}

NetWebSocketComp* NetWebSocketComp::CreateSocket()
{
    std::vector<Closing> closing;
    if (NetWebSocketComp* old = m_instance.Get()) {
        // Reset moves the live connection into m_closing, so it must run before that list is
        // taken.
        old->Reset();
        // Closing handshakes still under way finish under the new component.
        closing = std::move(old->m_closing);
        old->m_closing.clear();
        // The old list is empty by now, so OnDestroy has no handshake to wait for and the
        // replacement does not stall the main thread.
        old->GetWorld().DestroyImmediate(old);
    }
    auto* comp =
        dynamic_cast<NetWebSocketComp*>(Common::AddDOVGameObject("NetWebSocketComp", "NetWebSocketComp"));
    if (comp == nullptr)
        throw Error(
            "NetWebSocketComp.CreateSocket: the class registered as NetWebSocketComp is another component");
    m_instance = comp;
    comp->Reset();
    // These handlers still write to the old component's inbox, so their events reach no callback
    // here; the new component only keeps the connections until they end.
    for (auto& c : closing)
        comp->m_closing.push_back(std::move(c));
    return comp;
}

bool NetWebSocketComp::IsOpen() const
{
    return m_webSocket && m_webSocket->IsOpen();
}

void NetWebSocketComp::Open(const std::string& url)
{
    if (IsOpen()) return;
    // A copy, so that the fixed ping period does not alter the shared settings.
    engine::WebSocketSettings settings = Settings();
    settings.pingInterval = std::chrono::milliseconds(1000);
    // Built before the current connection is touched: if the constructor throws, the old
    // connection and serial stay as they were.
    auto connection = std::make_unique<engine::WebSocketConnection>(url, settings);
    const std::uint64_t serial = ++s_connectionSerial;
    // The handler keeps the bound as it is now; a later change to Limits() affects its reading
    // limit only from the next Open.
    auto handler = std::make_shared<Handler>(m_msgQueue, serial, Limits().maxQueuedBytes);
    connection->SetHandler(handler);
    // A connection still opening would otherwise deliver into whoever uses the channel next.
    if (m_webSocket) Retire(std::move(m_webSocket), std::move(m_handler));
    m_webSocket = std::move(connection);
    m_handler = std::move(handler);
    m_current = serial;
    m_webSocket->Open();
}

void NetWebSocketComp::Close()
{
    // m_current keeps its serial, so the close event still passes the check in Update. The move
    // leaves m_webSocket null, which makes a second Close do nothing.
    if (m_webSocket) Retire(std::move(m_webSocket), std::move(m_handler));
}

void NetWebSocketComp::Retire(std::unique_ptr<engine::WebSocketConnection> connection,
                              std::shared_ptr<Handler> handler)
{
    connection->Close();
    m_closing.push_back(Closing{std::move(connection), std::move(handler)});
}

void NetWebSocketComp::ReapClosed()
{
    // Destroying a connection joins its I/O thread, so only ended ones go, on the main thread.
    std::erase_if(m_closing, [](const Closing& c) { return c.handler->Ended(); });
}

void NetWebSocketComp::Send(const std::string& message)
{
    if (m_webSocket) m_webSocket->SendText(message);
}

void NetWebSocketComp::Send(const NetBytes& data)
{
    if (m_webSocket) m_webSocket->SendBinary(data);
}

void NetWebSocketComp::Reset()
{
    {
        // Queue, byte count and flag change together under the lock, so an event added by the I/O
        // thread falls wholly before or wholly after the reset.
        std::lock_guard lock(m_msgQueue->lock);
        m_msgQueue->queue.clear();
        m_msgQueue->bytes = 0;
        m_msgQueue->pending.store(false, std::memory_order_relaxed);
    }
    m_onOpen = nullptr;
    m_onClose = nullptr;
    m_onError = nullptr;
    m_onMessage = nullptr;
    m_onData = nullptr;
    Close();
}

std::size_t NetWebSocketComp::QueuedCount() const
{
    std::lock_guard lock(m_msgQueue->lock);
    return m_msgQueue->queue.size();
}

std::size_t NetWebSocketComp::QueuedBytes() const
{
    std::lock_guard lock(m_msgQueue->lock);
    return m_msgQueue->bytes;
}

std::string NetWebSocketComp::ErrorText(const engine::WebSocketErrorInfo& error)
{
    std::string status;
    if (error.response)
        status = "Status Code from Server: " + std::to_string(error.response->code) +
                 " and Message: " + error.response->reason;
    // The failure's own message wins and the status is then unused. With no message, a 403
    // response with reason "Forbidden" gives "Unknown Error Status Code from Server: 403 and
    // Message: Forbidden".
    if (!error.message.empty()) return error.message;
    return "Unknown Error " + status;
}

void NetWebSocketComp::Update()
{
    ReapClosed();
    // The lock is held only to take an event, so the I/O thread never waits on a script; events
    // that arrive meanwhile are still delivered in this frame, within the frame's budget.
    const std::shared_ptr<Inbox> inbox = m_msgQueue;
    // Copied once, so limits changed by a callback take effect in the next frame.
    const DrainLimits limits = Limits();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(limits.maxSecondsPerFrame);
    std::size_t left = 0;
    // Pause and destruction are tested again before each event because the callback just run may
    // have caused either.
    for (int delivered = 0; !m_isPause && !IsDestroyed() && inbox->pending.load(std::memory_order_acquire);) {
        // The time test needs one delivered event first, so a slow frame still makes progress.
        if (delivered == limits.maxEventsPerFrame ||
            (delivered > 0 && std::chrono::steady_clock::now() > deadline))
            return;
        NetEventMessage event;
        {
            std::lock_guard lock(inbox->lock);
            if (inbox->queue.empty()) break;
            event = std::move(inbox->queue.front());
            inbox->queue.pop_front();
            inbox->bytes -= event.msg.size() + event.data.size();
            left = inbox->bytes;
            inbox->pending.store(!inbox->queue.empty(), std::memory_order_relaxed);
        }
        // Events from older connections count towards the frame's budget too, although they are
        // not delivered.
        ++delivered;
        if (event.connection == m_current) Deliver(event);
    }
    // Here left is the byte count after the last event taken. With the default 8 MiB bound,
    // reading resumes at 4 MiB or less, and the gap keeps it from stopping and starting around the
    // limit.
    if (!IsDestroyed() && left <= limits.maxQueuedBytes / 2) ResumeReading();
}

void NetWebSocketComp::ResumeReading()
{
    // A connection held back by a full queue reads again; the others ignore it (one atomic load).
    if (m_webSocket) m_webSocket->ResumeReading();
    for (const Closing& c : m_closing)
        c.connection->ResumeReading();
}

void NetWebSocketComp::Deliver(const NetEventMessage& event)
{
    // A copy: the callback may replace itself while it runs.
    if (event.type == NetEventMessage::Type::onData) {
        if (NetDataCallback callback = m_onData) callback(event.data);
        return;
    }
    NetTextCallback callback;
    switch (event.type) {
    case NetEventMessage::Type::onOpen:
        callback = m_onOpen;
        break;
    case NetEventMessage::Type::onClose:
        callback = m_onClose;
        break;
    case NetEventMessage::Type::onError:
        callback = m_onError;
        break;
    case NetEventMessage::Type::onMessage:
        callback = m_onMessage;
        break;
    case NetEventMessage::Type::onData:
        break;
    }
    // An event with no callback set is lost: Update has already taken it off the queue.
    if (callback) callback(event.msg);
}

void NetWebSocketComp::OnDestroy()
{
    Reset();
    // Nobody drains any more. What is still closing gets a bounded moment to finish its closing
    // handshake, so that the server sees a normal close rather than a dropped connection.
    using namespace std::chrono;
    // One deadline covers the whole list: if closeWait were 500 ms and the first connection took
    // 200, the second would get at most 300. Once it has passed, the rest are given zero, not a
    // negative wait.
    const auto deadline = steady_clock::now() + Settings().closeWait;
    for (const Closing& c : m_closing)
        c.connection->WaitEnded(
            std::max(milliseconds(0), duration_cast<milliseconds>(deadline - steady_clock::now())));
    m_closing.clear();
    // Cleared only when it still names this component, so another one's registration survives.
    if (m_instance.Get() == this) m_instance = nullptr;
}

void RegisterNetWebSocketComponents(engine::ComponentRegistry& registry)
{
    // CreateSocket asks for this name; if another class were registered under it, the cast there
    // would fail and CreateSocket would throw.
    registry.Register<NetWebSocketComp>("NetWebSocketComp").Application();
}

} // namespace tilehost::host
