/*
 * Publishes the socket session to scripts through one registration pass over a lua::Registry. The
 * WebSocket bindings go in first, then the enumerations and constants, then Transporter, Protocol
 * and QuinceClient. Many entries bind a member function directly; the lambdas are there where
 * script arguments need converting, such as an optional JSON value that becomes a pointer, a
 * reference or an empty object. From a script, the usual path is InitClient on a QuinceClient,
 * then Request or Notify, and finally Disconnect.
 */
#include "host/net/session/bind_session.h"

#include "host/net/session/NetError.h"
#include "host/net/session/NetEventName.h"
#include "host/net/session/QuinceClient.h"
#include "host/net/websocket/bind_websocket.h"
#include "lua/Json.h"
#include "lua/Registry.h"

#include <optional>
#include <string>

namespace tilehost::host {
namespace {

using OptionalJson = std::optional<rapidjson::Document>;

// Returns a reference to one of its two arguments and copies nothing, so both must outlive the use
// of the result. Nil and JSON that is not an object both select `empty`: an array such as [1,2] is
// replaced by {} and does not reach the client.
const rapidjson::Value& ObjectOrEmpty(const OptionalJson& msg, const rapidjson::Document& empty)
{
    // The has-value test has to come first, because dereferencing an empty optional is undefined.
    return msg && msg->IsObject() ? *msg : empty;
}

} // namespace

// Registration order matters in two places here: NetWebSocket before Transporter, and the emitter,
// if wanted, before this call.
void BindNet(lua::Registry& r)
{
    // Has to precede the Transporter entry below, which names NetWebSocket as its base.
    BindNetWebSocket(r);

    // The enumeration starts at 1, while a newly constructed Transporter holds 0. A script that
    // reads transportState at that point gets a value matching none of these three names.
    r.Enum<TransportState>("TransportState", {{"readHead", TransportState::readHead},
                                              {"readBody", TransportState::readBody},
                                              {"closed", TransportState::closed}});
    r.Enum<ProtocolState>("ProtocolState", {{"start", ProtocolState::start},
                                            {"handshaking", ProtocolState::handshaking},
                                            {"working", ProtocolState::working},
                                            {"closed", ProtocolState::closed}});
    r.Enum<QuinceClientProtoMode>("QuinceClientProtoMode", {{"Json", QuinceClientProtoMode::Json},
                                                            {"Custom", QuinceClientProtoMode::Custom}});

    // Registered without a constructor, so it serves scripts as a set of named codes. These are
    // the values that QuinceClient.Disconnect expects as err.
    r.Class<NetError>("NetError")
        .StaticProperty("SocketClose", [] { return NetError::SocketClose; })
        .Doc("1: the socket was closed")
        .StaticProperty("SocketError", [] { return NetError::SocketError; })
        .Doc("2: the socket failed")
        .StaticProperty("TimeOut", [] { return NetError::TimeOut; })
        .Doc("3: the heartbeat timed out")
        .StaticProperty("Kick", [] { return NetError::Kick; })
        .Doc("4: the server kicked the session")
        .StaticProperty("MsgTypeError", [] { return NetError::MsgTypeError; })
        .Doc("5: a package of an unexpected type arrived");
    // Each getter builds a std::string, so the script side receives an owned string whatever type
    // the constant has in C++.
    r.Class<NetEventName>("NetEventName")
        .StaticProperty("EConnected", [] { return std::string(NetEventName::EConnected); })
        .Doc("\"connected\": the handshake is done; listeners get the server's user object")
        .StaticProperty("EDisconnect", [] { return std::string(NetEventName::EDisconnect); })
        .Doc("\"disconnect\": the session has ended");

    // A transporter has a single handler slot: onMessageProcesser assigns over the previous
    // handler and does not add a second one. transportState is registered with a getter alone,
    // since connect, stop and the reading code are what move it.
    r.Class<Transporter>("Transporter")
        .Base<NetWebSocket>()
        .Constructor<>()
        .Doc("a transporter with no connection")
        .Method("connect", &Transporter::connect)
        .Doc("url", "closes the connection, starts reading frame headers and opens url")
        .Method("stop", &Transporter::stop)
        .Doc("ignores received bytes from now on")
        .Method("onMessageProcesser", &Transporter::onMessageProcesser)
        .Doc("processer(frame)", "hands every whole frame (header and body) to processer(frame)")
        .Property("transportState", [](const Transporter& t) { return t.transportState; })
        .Doc("reading a header, a body, or closed");

    // The lambda for start turns the optional user into a pointer, null for nil. That pointer
    // refers to the lambda's own parameter, so it is valid just for the duration of the call.
    r.Class<Protocol>("Protocol")
        .Factory([](std::shared_ptr<QuinceClient> pc, std::shared_ptr<Transporter> transporter) {
            // The object is created inside a shared_ptr, the same way the factory receives the
            // client and the transporter, so its lifetime follows its holders.
            return std::make_shared<Protocol>(pc, std::move(transporter));
        })
        .Doc("pc, transporter",
             "a protocol for the client pc that takes the transporter's frames from now on")
        .Method("start", [](Protocol& p, OptionalJson user,
                            const Protocol::TextCallback& cb) { p.start(user ? &*user : nullptr, cb); })
        .Doc("user, cb(text)",
             "sends the handshake (user nil: an empty object); cb(text) gets the server's user JSON")
        .Method("send", [](Protocol& p, const std::string& route, std::uint32_t id,
                           const std::string& msg) { p.send(route, id, msg); })
        .Doc("route, id, msg", "sends the JSON object text msg on route (id 0: a notify), only while working")
        .Method("close", &Protocol::close)
        .Doc("stops reading and the heartbeat; the WebSocket stays open")
        .Method("ImmediateSendHeartBeat", &Protocol::ImmediateSendHeartBeat)
        .Doc("sends a heartbeat now")
        .Method("getQuinceClient", &Protocol::getQuinceClient)
        .Doc("the owning client, or nil once it is gone")
        .Property("SignalIntensity", &Protocol::SignalIntensity)
        .Doc("the heartbeat's mean round trip in ms (0 before the handshake)")
        .Property("state", [](const Protocol& p) { return p.state; })
        .Doc("start, handshaking, working or closed")
        // The handshake service is not script-visible; its time limit is set here.
        .StaticField("s_handshakeTimeoutSeconds", &HandShakeService::s_timeoutSeconds)
        .Doc("seconds the handshake may take before the session ends");

    // The builder is kept in a variable because the base is added conditionally, which a single
    // chained expression could not do.
    auto client = r.Class<QuinceClient>("QuinceClient");
    // Find returns null when IEventEmitter has not been registered. QuinceClient is then still
    // usable from scripts, but without the emitter's members, and nothing in this function adds
    // them later.
    if (r.Find(typeid(IEventEmitter)) != nullptr) client.Base<IEventEmitter>();
    // Two entries share the name Request: route and callback, or route, message and callback. The
    // static_cast picks the C++ overload for the short form, as the bare member name would be
    // ambiguous.
    client.Constructor<>()
        .Doc("a client with no session")
        .Method("InitClient", &QuinceClient::InitClient)
        .Doc("ip, port", "connects to the game server at ws://ip:port and shakes hands")
        .Method("SetProtoModel", &QuinceClient::SetProtoModel)
        .Doc("mode", "how bodies are encoded: Json, or Custom (the binary codec for routes with a proto)")
        .Property("Pause", &QuinceClient::Pause, &QuinceClient::SetPause)
        .Doc("while true, arrived messages wait instead of being handled")
        .Method("Request", static_cast<void (QuinceClient::*)(const std::string&, const JsonListener&)>(
                               &QuinceClient::Request))
        .Doc("route, cb(reply)", "sends a request with an empty body; cb(reply) gets the response")
        .Method("Request",
                [](QuinceClient& c, const std::string& route, OptionalJson msg, const JsonListener& cb) {
                    // Must be a named local: ObjectOrEmpty may return a reference to it, which has
                    // to stay valid until Request returns.
                    const rapidjson::Document empty(rapidjson::kObjectType);
                    c.Request(route, ObjectOrEmpty(msg, empty), cb);
                })
        .Doc("route, msg, cb(reply)", "sends the request msg; cb(reply) gets the response")
        .Method("Notify",
                [](QuinceClient& c, const std::string& route, OptionalJson msg) {
                    // Plays the same part as in Request, so a Notify with nil for msg sends {}.
                    const rapidjson::Document empty(rapidjson::kObjectType);
                    c.Notify(route, ObjectOrEmpty(msg, empty));
                })
        .Doc("route, msg", "sends msg on route without waiting for an answer")
        .Method("SimulationNetPushMessage",
                [](QuinceClient& c, const std::string& route, const JsonObject& data) {
                    // JsonObject is a shared handle, so nil is replaced by a newly allocated
                    // shared document and not by a local, which would be gone after the lambda
                    // returns. Unlike ObjectOrEmpty, this tests just for null and not for the kind
                    // of JSON value.
                    c.SimulationNetPushMessage(
                        route, data ? data : std::make_shared<rapidjson::Document>(rapidjson::kObjectType));
                })
        .Doc("route, data", "handles data as if the server had pushed it on route")
        .Method("Disconnect", &QuinceClient::Disconnect)
        .Doc("err", "closes the session; the disconnect listeners hear err (a NetError code)")
        .Method("ImmediateSendHeartBeat", &QuinceClient::ImmediateSendHeartBeat)
        .Doc("sends a heartbeat now");
}

} // namespace tilehost::host
