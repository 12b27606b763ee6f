/*
 * Binds the functions a script calls to one development server. Each is a lambda holding the
 * pointer given to BindDevServer: on a call, Serving turns it into a reference or throws, and the
 * matching DevServer method does the work, its result going back to the script where it has one.
 * Nothing is stored here; handlers are moved on into the server.
 */
#include "host/net/devserver/DevServerScript.h"

#include "engine/core/Error.h"
#include "host/net/devserver/DevServer.h"
#include "lua/Json.h"
#include "lua/Registry.h"

namespace tilehost::host {

namespace {
// Tests the pointer when a function is called, not when it is bound, so that a registry can list
// the functions and their docs without a server.
DevServer& Serving(DevServer* server)
{
    if (server == nullptr) throw Error("Host.DevServer is only available inside a development server");
    return *server;
}
} // namespace

// The lambdas copy the raw pointer and do not own the server, so a non-null one has to outlive
// every call made through the registry.
void BindDevServer(lua::Registry& r, DevServer* s)
{
    using Id = DevServer::SessionId;
    r.Function("DevServer.On",
               [s](const std::string& route, DevServer::RouteHandler handler) {
                   Serving(s).On(route, std::move(handler));
               })
        .Doc("route, handler(session, msg, route)",
             "answers requests and notifies of route with handler(session, msg, route); a "
             "request's reply is what it returns ({} for nil)");
    r.Function("DevServer.OnConnect", [s](DevServer::ConnectHandler handler) {
         Serving(s).OnConnect(std::move(handler));
     }).Doc("handler(session, user)", "calls handler(session, user) when a client has shaken hands");
    r.Function("DevServer.OnDisconnect", [s](DevServer::DisconnectHandler handler) {
         Serving(s).OnDisconnect(std::move(handler));
     }).Doc("handler(session)", "calls handler(session) when a client has gone");
    // The document reaches Push as a plain JSON value, and Push's false goes back to the script,
    // so a session that has gone is a result to test and not an error.
    r.Function("DevServer.Push", [s](Id session, const std::string& route, const rapidjson::Document& msg) {
         return Serving(s).Push(session, route, msg);
     }).Doc("session, route, msg", "pushes msg on route to one session; false when it is gone");
    r.Function("DevServer.Broadcast", [s](const std::string& route, const rapidjson::Document& msg) {
         return Serving(s).Broadcast(route, msg);
     }).Doc("route, msg", "pushes msg on route to every session; the number reached");
    r.Function("DevServer.Sessions", [s] {
         return Serving(s).Sessions();
     }).Doc("the ids of the sessions open now");
    r.Function("DevServer.Kick", [s](Id session) {
         Serving(s).Kick(session);
     }).Doc("session", "sends the session a kick, then closes it");
    r.Function("DevServer.Close", [s](Id session) {
         Serving(s).Close(session);
     }).Doc("session", "closes the session without a kick");
    // After and Every differ only in the repeat flag: After(2, fn) becomes AddTimer(2, false, fn)
    // and Every(2, fn) becomes AddTimer(2, true, fn). The id returned is what Cancel takes.
    r.Function("DevServer.After", [s](double seconds, DevServer::TimerHandler handler) {
         return Serving(s).AddTimer(seconds, false, std::move(handler));
     }).Doc("seconds, handler", "calls handler() once after seconds; the timer's id");
    r.Function("DevServer.Every", [s](double seconds, DevServer::TimerHandler handler) {
         return Serving(s).AddTimer(seconds, true, std::move(handler));
     }).Doc("seconds, handler", "calls handler() every seconds until cancelled; the timer's id");
    r.Function("DevServer.Cancel", [s](std::int64_t id) {
         Serving(s).CancelTimer(id);
     }).Doc("id", "stops the timer id");
    r.Function("DevServer.Log", [s](const std::string& text) {
         Serving(s).Log(text);
     }).Doc("text", "writes text to the server's log");
}

} // namespace tilehost::host
