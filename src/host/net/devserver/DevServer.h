#pragma once
// A game server for local development and tests: the server side of the game-server protocol
// over a WebSocket server. The handshake response comes from `server.json` in its folder; route
// handlers, pushes, timers and kicks are written in Lua in `main.lua` of the same folder, which
// reaches the server through Host.DevServer (see DevServerScript.cpp).
#include "engine/websocket/WebSocketServer.h"
#include "host/net/devserver/DevServerInbox.h"
#include "host/net/devserver/FrameReader.h"
#include "host/net/devserver/ServerCodec.h"
#include "lua/Callable.h"
#include "lua/Environment.h"
#include "lua/Json.h"

#include <rapidjson/document.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tilehost::host {

struct DevServerOptions {
    std::filesystem::path folder; // holds server.json and main.lua
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;                      // 0: any free port, see Port()
    bool verbose = false;                        // log every frame in and out
    std::function<void(const std::string&)> log; // null: standard output
    // Bytes of one session's messages that may wait to be handled before its reading pauses,
    // so that a session flooding the server cannot starve the others (see DevServerInbox).
    std::size_t maxInboxBytesPerSession = 1024 * 1024;
};

class DevServer {
  public:
    using SessionId = engine::WebSocketClientId;
    // (session, body, route) → the response body (nil: an empty object); notifies' results are dropped.
    using RouteHandler =
        lua::Callable<std::optional<rapidjson::Document>(SessionId, rapidjson::Document, std::string)>;
    using ConnectHandler = std::function<void(SessionId, const rapidjson::Document&)>;
    using DisconnectHandler = std::function<void(SessionId)>;
    using TimerHandler = std::function<void()>;

    // Reads the folder, runs main.lua and starts listening. Throws tilehost::Error (or a script
    // error) when either file is unusable or the port cannot be had.
    explicit DevServer(DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    std::uint16_t Port() const { return m_server->Port(); }

    // Handles everything that arrived, then runs the timers due by `now` (seconds on the
    // caller's clock, which only moves forward).
    void Poll(double now);
    // Blocks until something arrives or `timeout` has passed.
    void Wait(std::chrono::milliseconds timeout);
    // Seconds from `now` to the next timer; none without timers.
    std::optional<double> NextTimer(double now) const;
    std::vector<SessionId> Sessions() const;
    // The most bytes one session ever had waiting to be handled.
    std::size_t MostQueuedBytes() const { return m_inbox->MostQueuedBytes(); }
    lua::Environment& Env() { return m_env; }

    // The script's operations.
    void On(const std::string& route, RouteHandler handler);
    void OnConnect(ConnectHandler handler) { m_onConnect = std::move(handler); }
    void OnDisconnect(DisconnectHandler handler) { m_onDisconnect = std::move(handler); }
    // False when the session is not (or no longer) past its handshake.
    bool Push(SessionId session, const std::string& route, const rapidjson::Value& msg);
    // To every session past its handshake; returns how many.
    int Broadcast(const std::string& route, const rapidjson::Value& msg);
    // Sends the kick package, then closes the connection.
    void Kick(SessionId session);
    void Close(SessionId session);
    // A timer after `seconds`, repeating every `seconds` when `repeat`; returns its id.
    std::int64_t AddTimer(double seconds, bool repeat, TimerHandler handler);
    void CancelTimer(std::int64_t id);
    void Log(const std::string& text) const;

  private:
    struct Session {
        enum class State { Handshake, AwaitAck, Working } state = State::Handshake;
        FrameReader reader;
        rapidjson::Document user{rapidjson::kObjectType}; // from the handshake request
        bool closing = false;                             // kicked or closed: nothing more is sent
    };
    struct Timer {
        double due = 0;
        double interval = 0; // 0: once
        TimerHandler handler;
    };

    void Handle(DevServerEvent& event);
    void HandleFrame(SessionId id, Session& session, const Bytes& frame);
    void HandleData(SessionId id, ByteView body);
    void SendFrame(SessionId id, std::int32_t type, ByteView body, const std::string& detail);
    void Ended(SessionId id, const std::string& how);
    void RunTimers(double now);
    void LogFrame(SessionId id, const char* direction, std::int32_t type, const std::string& detail) const;

    DevServerOptions m_options;
    std::string m_handshake; // the response's JSON text
    std::unique_ptr<ServerCodec> m_codec;
    lua::Environment m_env;
    std::map<std::string, RouteHandler> m_routes;
    ConnectHandler m_onConnect;
    DisconnectHandler m_onDisconnect;
    std::map<SessionId, Session> m_sessions;
    std::map<std::int64_t, Timer> m_timers;
    std::int64_t m_nextTimer = 1;
    double m_now = 0;
    std::shared_ptr<DevServerInbox> m_inbox;
    std::unique_ptr<engine::WebSocketServer> m_server; // last: stops before the rest goes
};

} // namespace tilehost::host
