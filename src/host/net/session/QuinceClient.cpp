#include "host/net/session/QuinceClient.h"

#include "engine/core/Error.h"
#include "host/net/session/NetError.h"
#include "host/net/session/NetEventName.h"

#include <exception>

namespace tilehost::host {

QuinceClient::QuinceClient() = default;

QuinceClient::~QuinceClient()
{
    if (m_protocol) m_protocol->close();
    if (m_transporter) m_transporter->Close();
}

void QuinceClient::InitClient(const std::string& ip, std::int32_t port)
{
    std::string url = "ws://" + ip;
    if (port != -1) url += ":" + std::to_string(port);
    Connect(url);
}

void QuinceClient::Connect(const std::string& url)
{
    std::weak_ptr<QuinceClient> self = weak_from_this();
    if (self.expired())
        throw Error("QuinceClient: connect to " + url + " needs a client held by a shared pointer");
    // The old session's heartbeat would otherwise keep ticking beside the new one.
    if (m_protocol) m_protocol->close();
    m_transporter = std::make_shared<Transporter>();
    m_protocol = std::make_shared<Protocol>(self, m_transporter);
    // Each callback holds the client while it runs: a listener may drop the last other hold.
    auto hold = [this](auto step) {
        return m_life.Guard([this, step](const std::string&) {
            const std::shared_ptr<QuinceClient> keep = weak_from_this().lock();
            (this->*step)();
        });
    };
    m_transporter->OnOpen(hold(&QuinceClient::OnOpen));
    m_transporter->OnError(hold(&QuinceClient::OnSocketError));
    m_transporter->OnClose(hold(&QuinceClient::OnSocketClose));
    m_transporter->connect(url);
}

void QuinceClient::OnOpen()
{
    if (m_protocol)
        m_protocol->start(nullptr, HandShakeService::Callback(
                                       m_life.Guard([this](const JsonObject& user) { OnConnected(user); })));
}

void QuinceClient::OnSocketError()
{
    Disconnect(NetError::SocketError);
}

void QuinceClient::OnSocketClose()
{
    Disconnect(NetError::SocketClose);
}

void QuinceClient::OnConnected(const JsonObject& user)
{
    Emit(NetEventName::EConnected, {user});
}

bool QuinceClient::Pause() const
{
    return m_transporter && m_transporter->Pause();
}

void QuinceClient::SetPause(bool pause)
{
    if (m_transporter) m_transporter->SetPause(pause);
}

void QuinceClient::Request(const std::string& route, const JsonListener& cb)
{
    Request(route, m_emptyMsg, cb);
}

void QuinceClient::Request(const std::string& route, const rapidjson::Value& msg, const JsonListener& cb)
{
    if (m_mode != QuinceClientProtoMode::Json) return;
    const std::uint32_t id = m_reqID;
    // Ids never repeat while a response may be pending, and 0 means "no id" on the wire.
    if (++m_reqID == 0) m_reqID = 1;
    const std::string key = std::to_string(id);
    m_responeEvent.Once(key, cb);
    if (!m_protocol) return;
    try {
        m_protocol->send(route, id, msg);
    } catch (...) {
        // Nothing went out, so nothing will answer: the callback must not wait for another request.
        m_responeEvent.RemoveAllListeners(key);
        throw;
    }
}

void QuinceClient::Notify(const std::string& route, const rapidjson::Value& msg)
{
    if (m_mode == QuinceClientProtoMode::Json && m_protocol) m_protocol->send(route, 0, msg);
}

void QuinceClient::ProcessMessage(const Message& msg)
{
    if (m_mode != QuinceClientProtoMode::Json) return;
    if (msg.type != MessageType::MSG_PUSH && msg.type != MessageType::MSG_RESPONSE) return;
    auto data = std::make_shared<rapidjson::Document>();
    data->CopyFrom(msg.data, data->GetAllocator());
    if (msg.type == MessageType::MSG_PUSH)
        Emit(msg.route, {JsonObject(std::move(data))});
    else
        m_responeEvent.Emit(std::to_string(msg.id), {JsonObject(std::move(data))});
}

void QuinceClient::SimulationNetPushMessage(const std::string& route, const JsonObject& data)
{
    Emit(route, {data});
}

void QuinceClient::Disconnect(std::int32_t err)
{
    const std::shared_ptr<Transporter> transporter = m_transporter;
    // The session is reset even when a listener fails; the failure is raised afterwards.
    std::exception_ptr failure;
    try {
        Emit(NetEventName::EDisconnect, {err});
    } catch (...) {
        failure = std::current_exception();
    }
    // A listener that connected again has replaced the session: the new one must not be reset.
    if (m_transporter == transporter) {
        if (err != NetError::SocketClose && m_transporter) m_transporter->OnClose([](const std::string&) {});
        Reset();
    }
    if (failure) std::rethrow_exception(failure);
}

void QuinceClient::Reset()
{
    if (m_protocol) {
        m_protocol->close();
        m_protocol.reset();
    }
    if (m_transporter) {
        m_transporter->Close();
        m_transporter.reset();
    }
    m_responeEvent.Clear();
    Clear();
}

void QuinceClient::ImmediateSendHeartBeat()
{
    if (m_protocol) m_protocol->ImmediateSendHeartBeat();
}

} // namespace tilehost::host
