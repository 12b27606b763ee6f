#pragma once
// One session's package state machine: the handshake, then data and heartbeat packages while
// working; anything a state does not accept ends the session.
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "host/messaging/IEventEmitter.h"
#include "host/net/session/HandShakeService.h"
#include "host/net/session/HeartBeatService.h"
#include "host/net/session/Transporter.h"
#include "host/net/socket/MessageProtocol.h"
#include "host/net/socket/PackageType.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tilehost::host {

class QuinceClient;

enum class ProtocolState : std::int32_t { start = 1, handshaking = 2, working = 3, closed = 4 };

class Protocol : public std::enable_shared_from_this<Protocol> {
  public:
    using TextCallback = std::function<void(const std::string& user)>;

    // Takes the transporter's frames from now on.
    Protocol(std::weak_ptr<QuinceClient> pc, std::shared_ptr<Transporter> transporter);
    Protocol(const Protocol&) = delete;
    Protocol& operator=(const Protocol&) = delete;

    // Sends the handshake request (`user` null: an empty object); the callback gets the
    // server's user object.
    void start(const rapidjson::Value* user, HandShakeService::Callback cb);
    // The same for scripts: the callback gets the user object's JSON text.
    void start(const rapidjson::Value* user, TextCallback cb);

    // A data message (id 0: notify), only while working; nothing otherwise.
    void send(std::string_view route, std::uint32_t id, const rapidjson::Value& msg);
    void send(std::string_view route, const rapidjson::Value& msg) { send(route, 0, msg); }
    // The same with the body as JSON text, which must be an object.
    void send(std::string_view route, std::uint32_t id, const std::string& msg);
    // A frame of `type`, in every state but closed.
    void send(PackageType type, ByteView body);
    void send(PackageType type);

    // One whole frame from the transporter.
    void processMessage(const NetBytes& frame);
    // Stops reading and the heartbeat; the WebSocket itself stays open.
    void close();
    void ImmediateSendHeartBeat();
    // The heartbeat's mean round trip in ms; 0 before the handshake made the heartbeat.
    std::int32_t SignalIntensity() const;

    // Data messages (requests, notifies; responses, pushes) of every session of the process so
    // far, for a run's report.
    struct MessageCounts {
        std::uint64_t sent = 0, received = 0;
    };
    static MessageCounts Counts();
    // The owning client, or null once it is gone.
    std::shared_ptr<QuinceClient> getQuinceClient() const { return pc.lock(); }

    std::unique_ptr<MessageProtocol> messageProtocol;
    ProtocolState state = ProtocolState::start;
    std::shared_ptr<Transporter> transporter;
    std::unique_ptr<HandShakeService> handshake;
    std::unique_ptr<HeartBeatService> heartBeatService;
    std::weak_ptr<QuinceClient> pc;

    ~Protocol();

  private:
    void processHandshakeData(ByteView body);
    // The handshake's time limit, on the heartbeat component's timer (game time).
    void StartHandshakeTimer();
    void StopHandshakeTimer();
    void HandshakeTimedOut();
    // Ends the session with `err` from inside the protocol's own handling.
    void EndSession(std::int32_t err);

    engine::Handle<engine::Behaviour> m_timerHost;
    engine::TimerId m_handshakeTimer{};
    Lifeline m_life;
};

} // namespace tilehost::host
