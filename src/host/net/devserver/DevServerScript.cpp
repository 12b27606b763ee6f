#include "host/net/devserver/DevServerScript.h"

#include "host/net/devserver/DevServer.h"
#include "lua/Json.h"
#include "lua/Registry.h"

namespace tilehost::host {

void BindDevServer(lua::Registry& r, DevServer& server)
{
    using Id = DevServer::SessionId;
    DevServer* s = &server;
    r.Function("DevServer.On", [s](const std::string& route, DevServer::RouteHandler handler) {
        s->On(route, std::move(handler));
    });
    r.Function("DevServer.OnConnect",
               [s](DevServer::ConnectHandler handler) { s->OnConnect(std::move(handler)); });
    r.Function("DevServer.OnDisconnect",
               [s](DevServer::DisconnectHandler handler) { s->OnDisconnect(std::move(handler)); });
    r.Function("DevServer.Push", [s](Id session, const std::string& route, const rapidjson::Document& msg) {
        return s->Push(session, route, msg);
    });
    r.Function("DevServer.Broadcast", [s](const std::string& route, const rapidjson::Document& msg) {
        return s->Broadcast(route, msg);
    });
    r.Function("DevServer.Sessions", [s] { return s->Sessions(); });
    r.Function("DevServer.Kick", [s](Id session) { s->Kick(session); });
    r.Function("DevServer.Close", [s](Id session) { s->Close(session); });
    r.Function("DevServer.After", [s](double seconds, DevServer::TimerHandler handler) {
        return s->AddTimer(seconds, false, std::move(handler));
    });
    r.Function("DevServer.Every", [s](double seconds, DevServer::TimerHandler handler) {
        return s->AddTimer(seconds, true, std::move(handler));
    });
    r.Function("DevServer.Cancel", [s](std::int64_t id) { s->CancelTimer(id); });
    r.Function("DevServer.Log", [s](const std::string& text) { s->Log(text); });
}

} // namespace tilehost::host
