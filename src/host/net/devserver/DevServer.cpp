/*
 * Runs a small game server for development, whose behaviour comes from server.json and main.lua in
 * one folder. The WebSocket server puts its events into a shared inbox; Poll takes them out,
 * splits binary data into frames and walks each session through handshake, acknowledgement and
 * work. Data messages then go to the route handler registered under their route, and its result
 * goes back as the response. Message handlers and timers run inside Poll, so a caller has to keep
 * calling it, and can use NextTimer to bound how long it stays in Wait.
 */
#include "host/net/devserver/DevServer.h"

#include "engine/core/Error.h"
#include "engine/core/Files.h"
#include "host/net/devserver/DevServerScript.h"
#include "host/net/socket/JsonText.h"
#include "host/net/socket/PackageProtocol.h"
#include "host/net/socket/PackageType.h"
#include "lua/FolderModules.h"

#include <algorithm>
#include <cstdio>

namespace tilehost::host {

namespace {

namespace fs = std::filesystem;

// The type arrives as a plain integer, so a value that matches no enumerator drops out of the
// switch and reads UNKNOWN.
const char* TypeName(std::int32_t type)
{
    switch (static_cast<PackageType>(type)) {
    case PackageType::PKG_HANDSHAKE:
        return "HANDSHAKE";
    case PackageType::PKG_HANDSHAKE_ACK:
        return "HANDSHAKE_ACK";
    case PackageType::PKG_HEARTBEAT:
        return "HEARTBEAT";
    case PackageType::PKG_DATA:
        return "DATA";
    case PackageType::PKG_KICK:
        return "KICK";
    }
    return "UNKNOWN";
}

std::string Text(ByteView bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace

// Each step feeds the next: the config gives the codec and the handshake reply, then the script is
// run, and the port is opened last. A failure on the way throws, and no client has been accepted
// by then.
DevServer::DevServer(DevServerOptions options) : m_options(std::move(options))
{
    const fs::path config = m_options.folder / "server.json";
    rapidjson::Document doc =
        JsonText::ParseObject(engine::ReadFileText(config), "server.json: ", config.string());
    auto member = [&](const char* key) -> const rapidjson::Value* {
        auto it = doc.FindMember(key);
        return it == doc.MemberEnd() ? nullptr : &it->value;
    };
    // Passed to the codec for each section that server.json leaves out. It has to be a named
    // object because the table helper returns a reference to it.
    const rapidjson::Value null;
    const rapidjson::Value* protos = member("protos");
    if (protos && !protos->IsObject()) throw Error(config.string() + ": \"protos\" must be an object");
    auto table = [&](const char* side) -> const rapidjson::Value& {
        if (!protos) return null;
        auto it = protos->FindMember(side);
        return it == protos->MemberEnd() ? null : it->value;
    };
    const rapidjson::Value* dict = member("dict");
    try {
        m_codec = std::make_unique<ServerCodec>(dict ? *dict : null, table("server"), table("client"));
    } catch (const Error& e) {
        // Adds the config's path, since the codec's own message cannot say which file it came
        // from.
        throw Error(config.string() + ": " + e.what());
    }

    // The handshake reply is the same for every client, so it is written to text once. A config
    // with only "heartbeat": 10 gives code 200 and a sys object holding that heartbeat. Values are
    // copied with the reply's own allocator because they belong to the config document.
    rapidjson::Document response(rapidjson::kObjectType);
    auto& a = response.GetAllocator();
    const rapidjson::Value* code = member("code");
    response.AddMember("code", code ? rapidjson::Value(*code, a) : rapidjson::Value(200), a);
    rapidjson::Value sys(rapidjson::kObjectType);
    for (const char* key : {"heartbeat", "dict", "protos"})
        if (const rapidjson::Value* v = member(key))
            sys.AddMember(rapidjson::StringRef(key), rapidjson::Value(*v, a), a);
    response.AddMember("sys", sys, a);
    if (const rapidjson::Value* user = member("user"))
        response.AddMember("user", rapidjson::Value(*user, a), a);
    m_handshake = JsonText::Write(response);

    // The host functions must be bound before main.lua runs, since the script calls them to
    // register its handlers. Running it ahead of the server also means that the routes are in
    // place when the first client connects.
    m_env.Bind([this](lua::Registry& r) { BindDevServer(r, this); });
    m_env.SetModuleLoader(lua::FolderModuleLoader({m_options.folder}));
    const fs::path main = m_options.folder / "main.lua";
    m_env.Run(engine::ReadFileText(main), "@" + main.string());

    m_inbox = std::make_shared<DevServerInbox>(m_options.maxInboxBytesPerSession);
    engine::WebSocketServerSettings settings;
    settings.address = m_options.address;
    settings.port = m_options.port;
    m_server = std::make_unique<engine::WebSocketServer>(m_inbox, settings);
}

DevServer::~DevServer()
{
    // Ends the server ahead of all other members, whatever order they are declared in.
    m_server.reset();
}

void DevServer::Poll(double now)
{
    // Time never runs backwards here: a smaller value is ignored, and the timers are checked
    // against the largest one seen. It is updated before the events so that timers added by their
    // handlers count from the current time.
    if (now > m_now) m_now = now;
    std::vector<engine::WebSocketClientId> heldBack;
    std::deque<DevServerEvent> events = m_inbox->Take(heldBack);
    // Read on while these are handled: the inbox has room for each client again.
    for (engine::WebSocketClientId client : heldBack)
        m_server->ResumeReading(client);
    for (DevServerEvent& event : events)
        Handle(event);
    RunTimers(m_now);
}

void DevServer::Wait(std::chrono::milliseconds timeout)
{
    m_inbox->Wait(timeout);
}

std::optional<double> DevServer::NextTimer(double now) const
{
    std::optional<double> next;
    for (const auto& [id, timer] : m_timers)
        if (!next || timer.due - now < *next) next = std::max(0.0, timer.due - now);
    return next;
}

std::vector<DevServer::SessionId> DevServer::Sessions() const
{
    std::vector<SessionId> ids;
    for (const auto& [id, session] : m_sessions)
        if (session.state == Session::State::Working) ids.push_back(id);
    return ids;
}

void DevServer::Handle(DevServerEvent& event)
{
    switch (event.kind) {
    case DevServerEvent::Kind::Connect:
        // The lookup by itself creates the session entry; binary data from a client without one is
        // ignored.
        m_sessions[event.client];
        Log("client " + std::to_string(event.client) + " connected to " + event.text);
        return;
    case DevServerEvent::Kind::Text:
        LogFrame(event.client, "<-", 0, "text message ignored: " + event.text);
        return;
    case DevServerEvent::Kind::Ended:
        Ended(event.client, event.text);
        return;
    case DevServerEvent::Kind::Binary:
        break;
    }
    // The iterator stays valid during the loop even if a handler closes this client, because
    // closing only marks the entry. It is erased when the Ended event is handled.
    auto it = m_sessions.find(event.client);
    if (it == m_sessions.end()) return;
    try {
        for (const Bytes& frame : it->second.reader.Feed(event.data)) {
            // One chunk can hold several frames, and a handler may close the session midway; the
            // rest are then dropped.
            if (it->second.closing) return;
            HandleFrame(event.client, it->second, frame);
        }
    } catch (const std::exception& e) {
        // The stream cannot be trusted after a bad frame.
        Log("client " + std::to_string(event.client) + ": " + e.what() + "; closing");
        it->second.closing = true;
        // 1002 is the WebSocket close code for a protocol error.
        m_server->Close(event.client, 1002, "protocol error");
    }
}

// A session moves from Handshake to AwaitAck to Working, and a frame that does not fit the current
// state throws. Handle catches that and closes the connection, so an error thrown here ends the
// session.
void DevServer::HandleFrame(SessionId id, Session& session, const Bytes& frame)
{
    const Package package = PackageProtocol::decode(frame);
    const auto type = static_cast<std::int32_t>(package.type);
    const ByteView body(package.body);
    switch (package.type) {
    case PackageType::PKG_HANDSHAKE: {
        LogFrame(id, "<-", type, Text(body));
        if (session.state != Session::State::Handshake) throw Error("a second handshake");
        const rapidjson::Document request = JsonText::ParseObject(body, "the handshake request");
        // The user object is optional; without one the session's user value is left as it was.
        if (auto user = request.FindMember("user"); user != request.MemberEnd() && user->value.IsObject())
            session.user.CopyFrom(user->value, session.user.GetAllocator());
        session.state = Session::State::AwaitAck;
        SendFrame(id, type,
                  ByteView(reinterpret_cast<const std::uint8_t*>(m_handshake.data()), m_handshake.size()),
                  m_handshake);
        return;
    }
    case PackageType::PKG_HANDSHAKE_ACK: {
        LogFrame(id, "<-", type, {});
        if (session.state != Session::State::AwaitAck) throw Error("a handshake acknowledgement out of turn");
        // Set before the connect handler runs, because Push refuses a session that is not Working
        // and the handler may want to greet the client.
        session.state = Session::State::Working;
        if (m_onConnect) {
            rapidjson::Document user;
            // The handler takes ownership of its document, so it gets a deep copy and the session
            // keeps its own.
            user.CopyFrom(session.user, user.GetAllocator());
            try {
                m_onConnect(id, std::move(user));
            } catch (const std::exception& e) {
                // The script's fault, not the client's: the session carries on.
                Log(std::string("connect handler: ") + e.what());
            }
        }
        return;
    }
    case PackageType::PKG_HEARTBEAT:
        LogFrame(id, "<-", type, {});
        // A heartbeat is answered with an empty one; before the handshake is complete it is
        // ignored without an error.
        if (session.state == Session::State::Working) SendFrame(id, type, {}, {});
        return;
    case PackageType::PKG_DATA:
        if (session.state != Session::State::Working)
            throw Error("data before the handshake was acknowledged");
        HandleData(id, body);
        return;
    case PackageType::PKG_KICK:
        break;
    }
    // Reached by a KICK, which only the server sends, and by a type value that matches no case.
    throw Error(std::string("a package of type ") + std::to_string(type) + " (" + TypeName(type) +
                ") that clients do not send");
}

// Requests and notifies run the same handler; they differ only in whether the reply is sent.
// Exceptions from the handler become a code 500 reply, whereas one from decoding the body or
// encoding the response goes up to Handle and closes the client.
void DevServer::HandleData(SessionId id, ByteView body)
{
    ClientMessage msg = m_codec->Decode(body);
    // An id of 0 marks a notify, which expects no answer.
    const bool request = msg.id != 0;
    LogFrame(id, "<-", static_cast<std::int32_t>(PackageType::PKG_DATA),
             std::string(request ? "request " + std::to_string(msg.id) : "notify") + " " + msg.route + " " +
                 JsonText::Write(msg.data));
    // Starts as an empty object, which is what a request gets when its handler returns nothing or
    // null.
    rapidjson::Document reply(rapidjson::kObjectType);
    auto handler = m_routes.find(msg.route);
    if (handler == m_routes.end()) {
        Log("client " + std::to_string(id) + ": no handler for route " + msg.route);
        reply.AddMember("code", 404, reply.GetAllocator());
    } else {
        try {
            if (auto result = handler->second(id, std::move(msg.data), msg.route);
                result && !result->IsNull())
                reply = std::move(*result);
        } catch (const std::exception& e) {
            // A handler's failure answers that one request; the server carries on.
            Log("route " + msg.route + ": " + e.what());
            std::string error = e.what();
            // Cuts the Lua traceback off the text for the client, while the log line above keeps
            // it: "boom\nstack traceback:..." is sent as "boom". Without a traceback, find gives
            // npos and the whole text stays.
            error = error.substr(0, error.find("\nstack traceback:"));
            reply.SetObject();
            reply.AddMember("code", 500, reply.GetAllocator());
            reply.AddMember("error", rapidjson::Value(error.c_str(), reply.GetAllocator()),
                            reply.GetAllocator());
        }
    }
    if (!request) return;
    // A handler may return a bare number or string, but a response body has to be an object.
    if (!reply.IsObject()) {
        Log("route " + msg.route + ": the handler returned no table; answering {}");
        reply.SetObject();
    }
    const Bytes bytes = m_codec->EncodeResponse(msg.id, msg.route, reply);
    SendFrame(id, static_cast<std::int32_t>(PackageType::PKG_DATA), bytes,
              "response " + std::to_string(msg.id) + " " + msg.route + " " + JsonText::Write(reply));
}

void DevServer::SendFrame(SessionId id, std::int32_t type, ByteView body, const std::string& detail)
{
    auto it = m_sessions.find(id);
    // A handler can outlive its client's connection or close it itself, so a frame for an unknown
    // or closing session is dropped quietly.
    if (it == m_sessions.end() || it->second.closing) return;
    LogFrame(id, "->", type, detail);
    m_server->SendBinary(id, PackageProtocol::encode(static_cast<PackageType>(type), body));
}

void DevServer::Ended(SessionId id, const std::string& how)
{
    auto it = m_sessions.find(id);
    if (it == m_sessions.end()) return;
    // Read before the entry is erased. The disconnect handler runs only for sessions that reached
    // Working, so it never reports a client whose handshake was not completed.
    const bool working = it->second.state == Session::State::Working;
    // Erased first, so the disconnect handler no longer finds this client through Sessions, Push
    // or Broadcast.
    m_sessions.erase(it);
    Log("client " + std::to_string(id) + " " + how);
    if (working && m_onDisconnect) {
        try {
            m_onDisconnect(id);
        } catch (const std::exception& e) {
            Log(std::string("disconnect handler: ") + e.what());
        }
    }
}

void DevServer::RunTimers(double now)
{
    // The ids are collected before any handler runs, because handlers may add or cancel timers and
    // so change the map. A timer added by one of them waits for a later Poll, even with a time of
    // 0.
    std::vector<std::int64_t> due;
    for (const auto& [id, timer] : m_timers)
        if (timer.due <= now) due.push_back(id);
    for (std::int64_t id : due) {
        auto it = m_timers.find(id); // an earlier timer may have cancelled this one
        if (it == m_timers.end()) continue;
        // Copied because the entry may be gone before the call ends: a one-shot timer is erased
        // just below, and a repeating one may cancel itself.
        TimerHandler handler = it->second.handler;
        if (it->second.interval > 0)
            it->second.due = std::max(it->second.due + it->second.interval, now);
        else
            m_timers.erase(it);
        try {
            handler();
        } catch (const std::exception& e) {
            Log(std::string("timer: ") + e.what());
        }
    }
}

void DevServer::LogFrame(SessionId id, const char* direction, std::int32_t type,
                         const std::string& detail) const
{
    if (m_options.verbose)
        Log("client " + std::to_string(id) + " " + direction + " " + TypeName(type) +
            (detail.empty() ? "" : " " + detail));
}

// Registering a route again replaces its handler, and an invalid handler removes the route, so
// that requests for it get code 404.
void DevServer::On(const std::string& route, RouteHandler handler)
{
    if (handler.IsValid())
        m_routes[route] = std::move(handler);
    else
        m_routes.erase(route);
}

// False means that the session is unknown or has not finished its handshake. True does not confirm
// that the client received the message.
bool DevServer::Push(SessionId session, const std::string& route, const rapidjson::Value& msg)
{
    auto it = m_sessions.find(session);
    if (it == m_sessions.end() || it->second.state != Session::State::Working) return false;
    const Bytes bytes = m_codec->EncodePush(route, msg);
    // The JSON text is only for the log, so it is not built when frames are not logged.
    SendFrame(session, static_cast<std::int32_t>(PackageType::PKG_DATA), bytes,
              m_options.verbose ? "push " + route + " " + JsonText::Write(msg) : std::string());
    return true;
}

int DevServer::Broadcast(const std::string& route, const rapidjson::Value& msg)
{
    int count = 0;
    // Sessions returns a list of ids by value, so the loop does not depend on the session map
    // staying unchanged.
    for (SessionId id : Sessions())
        count += Push(id, route, msg) ? 1 : 0;
    return count;
}

void DevServer::Kick(SessionId session)
{
    if (m_sessions.find(session) == m_sessions.end()) return;
    // The KICK frame has to go first: Close marks the session as closing, and SendFrame then drops
    // whatever follows.
    SendFrame(session, static_cast<std::int32_t>(PackageType::PKG_KICK), {}, {});
    Close(session);
}

void DevServer::Close(SessionId session)
{
    // The entry stays in the map until the connection's Ended event arrives, which is also when
    // the disconnect handler runs.
    if (auto it = m_sessions.find(session); it != m_sessions.end()) it->second.closing = true;
    m_server->Close(session);
}

std::int64_t DevServer::AddTimer(double seconds, bool repeat, TimerHandler handler)
{
    // Written as a negated comparison so that NaN is refused too. A repeating timer needs more
    // than 0 because an interval of 0 marks a one-shot.
    if (!(seconds >= 0) || (repeat && seconds <= 0))
        throw Error("a timer needs a time of at least 0 seconds (above 0 when it repeats)");
    const std::int64_t id = m_nextTimer++;
    // The due time counts from the time of the latest Poll, not from the moment of this call.
    m_timers[id] = Timer{m_now + seconds, repeat ? seconds : 0, std::move(handler)};
    return id;
}

void DevServer::CancelTimer(std::int64_t id)
{
    // Cancelling an id that has already fired or never existed does nothing.
    m_timers.erase(id);
}

void DevServer::Log(const std::string& text) const
{
    // Without a log function the line goes to standard output and is flushed at once, so it shows
    // up promptly even when the output is piped.
    if (m_options.log)
        m_options.log(text);
    else
        std::printf("[devserver] %s\n", text.c_str()), std::fflush(stdout);
}

} // namespace tilehost::host
