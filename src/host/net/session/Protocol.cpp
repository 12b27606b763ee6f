/*
 * Drives a session from the handshake request to its close. Frames from the transporter enter
 * processMessage, which picks the handling by package type and current state. A valid handshake
 * answer creates the message codec and the heartbeat, is acknowledged and opens the working state,
 * after which data messages go to the client and receipts reset the heartbeat. A kick, an
 * unaccepted package or a handshake timeout goes to the client's Disconnect, whose reset comes
 * back to close().
 */
#include "host/net/session/Protocol.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "host/core/Common.h"
#include "host/net/session/NetError.h"
#include "host/net/session/QuinceClient.h"
#include "host/net/socket/HandshakeDocument.h"
#include "host/net/socket/JsonText.h"
#include "host/net/socket/PackageProtocol.h"

#include <atomic>
#include <cstdio>
#include <string_view>

namespace tilehost::host {

namespace {
std::string FormatSeconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}
} // namespace

Protocol::Protocol(std::weak_ptr<QuinceClient> client, std::shared_ptr<Transporter> transport)
    : transporter(std::move(transport)), handshake(std::make_unique<HandShakeService>(*this)),
      pc(std::move(client))
{
    if (!transporter) throw Error("Protocol: no transporter given");
    // The transporter is shared and can outlive this protocol, hence the guard.
    transporter->onMessageProcesser(m_life.Guard([this](const NetBytes& frame) { processMessage(frame); }));
}

namespace {
std::atomic<std::uint64_t> s_sent{0}, s_received{0};
} // namespace

Protocol::MessageCounts Protocol::Counts()
{
    return {s_sent.load(), s_received.load()};
}

Protocol::~Protocol()
{
    StopHandshakeTimer();
}

void Protocol::start(const rapidjson::Value* user, HandShakeService::Callback cb)
{
    // Sent while the state is still the old one; if this throws, neither the state nor the timer
    // changes.
    handshake->request(user, std::move(cb));
    state = ProtocolState::handshaking;
    StartHandshakeTimer();
}

void Protocol::StartHandshakeTimer()
{
    StopHandshakeTimer();
    const double limit = HandShakeService::s_timeoutSeconds;
    // Written as a negation so that NaN also means no limit.
    if (!(limit > 0)) return;
    auto* host = Common::AddDOVGameObject("MonoHeartBeatService", "MonoHeartBeatService");
    auto* timers = dynamic_cast<engine::Behaviour*>(host);
    if (timers == nullptr) return;
    m_timerHost = timers;
    // A repeating timer serves as a one-shot: HandshakeTimedOut cancels it on its first tick.
    m_handshakeTimer = timers->InvokeRepeating(m_life.Guard([this] { HandshakeTimedOut(); }), limit, limit);
}

void Protocol::StopHandshakeTimer()
{
    if (engine::Behaviour* timers = m_timerHost.Get()) timers->CancelInvoke(m_handshakeTimer);
    // Clearing the host turns further calls into no-ops, so every exit path can call this freely.
    m_timerHost = nullptr;
}

void Protocol::HandshakeTimedOut()
{
    StopHandshakeTimer();
    if (state != ProtocolState::handshaking) return;
    engine::LogError("[Protocol.handshake]: the server did not answer the handshake within " +
                     FormatSeconds(HandShakeService::s_timeoutSeconds) + " s; the session ends");
    EndSession(NetError::TimeOut);
}

void Protocol::EndSession(std::int32_t err)
{
    // Ending the session drops the client's hold on this protocol.
    const std::shared_ptr<Protocol> keep = weak_from_this().lock();
    if (auto client = pc.lock()) client->Disconnect(err);
    // Usually the client's reset has closed this protocol already; this covers a client that is
    // gone.
    close();
}

void Protocol::start(const rapidjson::Value* user, TextCallback cb)
{
    engine::LogInfo("[Protocol.start]: handshake request with a text callback");
    HandShakeService::Callback forward;
    if (cb)
        forward = [cb = std::move(cb)](const JsonObject& data) { cb(data ? JsonText::Write(*data) : "{}"); };
    start(user, std::move(forward));
}

void Protocol::send(std::string_view route, std::uint32_t id, const rapidjson::Value& msg)
{
    if (state != ProtocolState::working || !messageProtocol) return;
    const Bytes message = messageProtocol->encode(route, id, msg);
    send(PackageType::PKG_DATA, message);
    // Counted last, so a message that fails to encode or send is left out.
    ++s_sent;
}

void Protocol::send(std::string_view route, std::uint32_t id, const std::string& msg)
{
    const rapidjson::Document body =
        JsonText::ParseObject(msg, "Protocol.send: the message of route ", route);
    send(route, id, body);
}

void Protocol::send(PackageType type, ByteView body)
{
    if (state == ProtocolState::closed) return;
    transporter->Send(PackageProtocol::encode(type, body));
}

void Protocol::send(PackageType type)
{
    if (state == ProtocolState::closed) return;
    transporter->Send(PackageProtocol::encode(type));
}

void Protocol::processMessage(const NetBytes& frame)
{
    // Handling may end the session, which drops the client's hold on this protocol.
    const std::shared_ptr<Protocol> keep = weak_from_this().lock();
    const Package package = PackageProtocol::decode(frame);
    if (package.type == PackageType::PKG_HANDSHAKE && state == ProtocolState::handshaking) {
        processHandshakeData(package.body);
        return;
    }
    if (package.type == PackageType::PKG_HEARTBEAT && state == ProtocolState::working) {
        // The heartbeat exists here because processHandshakeData creates it before it sets the
        // working state.
        heartBeatService->resetTimeout(HeartBeatService::HeartBeatRecvType::HeartBeat);
        return;
    }
    if (package.type == PackageType::PKG_DATA && state == ProtocolState::working) {
        // Runs before decoding, so even a package that yields no message counts as a sign of life.
        heartBeatService->resetTimeout(HeartBeatService::HeartBeatRecvType::OtherMsg);
        std::optional<Message> message = messageProtocol->decode(package.body);
        if (!message) return;
        ++s_received;
        if (auto client = pc.lock()) client->ProcessMessage(*message);
        return;
    }
    // Reached by a kick in any state and by mismatches, such as data arriving during the
    // handshake, which gives MsgTypeError.
    const std::int32_t err = package.type == PackageType::PKG_KICK ? NetError::Kick : NetError::MsgTypeError;
    if (auto client = pc.lock()) client->Disconnect(err);
    close();
}

void Protocol::processHandshakeData(ByteView body)
{
    HandshakeResponse response;
    try {
        response = HandshakeDocument::ParseResponse(body);
    } catch (const Error& e) {
        // A refusal (no code 200) is the server's answer and is raised as it stands; an answer
        // that is not a handshake response at all would leave the session waiting forever.
        if (std::string_view(e.what()) == HandshakeDocument::ErrorText) throw;
        StopHandshakeTimer();
        EndSession(NetError::MsgTypeError);
        throw Error(std::string("[Protocol.handshake]: the session ended: ") + e.what());
    }
    StopHandshakeTimer();
    messageProtocol =
        std::make_unique<MessageProtocol>(response.dict, response.serverProtos, response.clientProtos);
    heartBeatService = std::make_unique<HeartBeatService>(response.heartbeat, *this);
    // Below 1 no ticks are scheduled, yet the object stays, since processMessage uses it for each
    // receipt.
    if (response.heartbeat >= 1) heartBeatService->start();
    handshake->ack();
    // Set after the acknowledgement and before the callback, so a listener can send data at once
    // and it follows the acknowledgement.
    state = ProtocolState::working;
    // Comes last because a listener may end the session from inside the callback.
    handshake->invokeCallback(std::make_shared<rapidjson::Document>(std::move(response.user)));
}

void Protocol::close()
{
    // Can run more than once and from inside a heartbeat tick or frame handler, so it stops the
    // parts but does not destroy them. The closed state then makes every send a no-op.
    StopHandshakeTimer();
    transporter->stop();
    if (heartBeatService) heartBeatService->stop();
    state = ProtocolState::closed;
}

void Protocol::ImmediateSendHeartBeat()
{
    if (heartBeatService) heartBeatService->ImmediateSend();
}

std::int32_t Protocol::SignalIntensity() const
{
    return heartBeatService ? heartBeatService->SignalIntensity : 0;
}

} // namespace tilehost::host
