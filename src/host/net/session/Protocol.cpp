#include "host/net/session/Protocol.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "host/net/session/NetError.h"
#include "host/net/session/QuinceClient.h"
#include "host/net/socket/HandshakeDocument.h"
#include "host/net/socket/JsonText.h"
#include "host/net/socket/PackageProtocol.h"

namespace tilehost::host {

Protocol::Protocol(std::weak_ptr<QuinceClient> client, std::shared_ptr<Transporter> transport)
    : transporter(std::move(transport)), handshake(std::make_unique<HandShakeService>(*this)),
      pc(std::move(client))
{
    if (!transporter) throw Error("Protocol: no transporter given");
    transporter->onMessageProcesser(m_life.Guard([this](const NetBytes& frame) { processMessage(frame); }));
}

void Protocol::start(const rapidjson::Value* user, HandShakeService::Callback cb)
{
    handshake->request(user, std::move(cb));
    state = ProtocolState::handshaking;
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
        heartBeatService->resetTimeout(HeartBeatService::HeartBeatRecvType::HeartBeat);
        return;
    }
    if (package.type == PackageType::PKG_DATA && state == ProtocolState::working) {
        heartBeatService->resetTimeout(HeartBeatService::HeartBeatRecvType::OtherMsg);
        std::optional<Message> message = messageProtocol->decode(package.body);
        if (!message) return;
        if (auto client = pc.lock()) client->ProcessMessage(*message);
        return;
    }
    const std::int32_t err = package.type == PackageType::PKG_KICK ? NetError::Kick : NetError::MsgTypeError;
    if (auto client = pc.lock()) client->Disconnect(err);
    close();
}

void Protocol::processHandshakeData(ByteView body)
{
    HandshakeResponse response = HandshakeDocument::ParseResponse(body);
    messageProtocol =
        std::make_unique<MessageProtocol>(response.dict, response.serverProtos, response.clientProtos);
    heartBeatService = std::make_unique<HeartBeatService>(response.heartbeat, *this);
    if (response.heartbeat >= 1) heartBeatService->start();
    handshake->ack();
    state = ProtocolState::working;
    handshake->invokeCallback(std::make_shared<rapidjson::Document>(std::move(response.user)));
}

void Protocol::close()
{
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
