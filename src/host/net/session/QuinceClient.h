#pragma once
// The client side of a game-server session: owns the transport and protocol, numbers requests,
// routes responses to their callbacks and pushes (and "connected"/"disconnect") to listeners on
// itself, and reports how a session ended. Hold it by std::shared_ptr.
#include "host/messaging/IEventEmitter.h"
#include "host/net/session/Lifeline.h"
#include "host/net/session/Protocol.h"
#include "host/net/session/Transporter.h"
#include "host/net/socket/Message.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tilehost::host {

enum class QuinceClientProtoMode : std::int32_t { Json = 0, Custom = 1 };

class QuinceClient : public IEventEmitter, public std::enable_shared_from_this<QuinceClient> {
  public:
    QuinceClient();
    // Closes a session still in place.
    ~QuinceClient() override;

    // Connects to "ws://ip:port" (no port when port is -1), replacing any session.
    virtual void InitClient(const std::string& ip, std::int32_t port);
    // Who handles requests and received messages.
    void SetProtoModel(QuinceClientProtoMode mode) { m_mode = mode; }
    QuinceClientProtoMode ProtoModel() const { return m_mode; }

    // The channel's pause flag; false and ignored without a transport.
    bool Pause() const;
    void SetPause(bool pause);

    // Json mode only: `cb` gets the response's body once. The id is used up even when the
    // request cannot be sent.
    void Request(const std::string& route, const JsonListener& cb);
    void Request(const std::string& route, const rapidjson::Value& msg, const JsonListener& cb);
    // Json mode only.
    void Notify(const std::string& route, const rapidjson::Value& msg);

    // A decoded message of the session.
    virtual void ProcessMessage(const Message& msg);
    // Emits `route` with `data` as if a push had arrived.
    void SimulationNetPushMessage(const std::string& route, const JsonObject& data);
    // The session ended with a NetError code.
    virtual void Disconnect(std::int32_t err);
    void ImmediateSendHeartBeat();

    const std::shared_ptr<Transporter>& GetTransporter() const { return m_transporter; }
    const std::shared_ptr<Protocol>& GetProtocol() const { return m_protocol; }
    std::uint32_t NextRequestId() const { return m_reqID; }

  protected:
    // Ends the session: protocol closed, connection closed, every listener removed.
    virtual void Reset();

    IEventEmitter m_responeEvent;
    rapidjson::Document m_emptyMsg{rapidjson::kObjectType};
    std::shared_ptr<Transporter> m_transporter;
    std::shared_ptr<Protocol> m_protocol;
    std::uint32_t m_reqID = 1;
    QuinceClientProtoMode m_mode = QuinceClientProtoMode::Json;

  private:
    void Connect(const std::string& url);
    void OnOpen();
    void OnSocketError();
    void OnSocketClose();
    void OnConnected(const JsonObject& user);

    Lifeline m_life;
};

} // namespace tilehost::host
