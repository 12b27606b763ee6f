#pragma once
// The functions main.lua of a development server calls, under Host.DevServer:
//   On(route, function(session, msg, route) return reply end)  requests get the reply ({} for nil)
//   OnConnect(function(session, user) end), OnDisconnect(function(session) end)
//   Push(session, route, msg) → bool, Broadcast(route, msg) → count, Sessions() → ids
//   Kick(session), Close(session)
//   After(seconds, fn) → id, Every(seconds, fn) → id, Cancel(id), Log(text)
namespace tilehost::lua {
class Registry;
}

namespace tilehost::host {

class DevServer;

// `server` is the one the functions act on; null binds them for listing only (`tilehost api`),
// and a call then fails with an error.
void BindDevServer(lua::Registry& r, DevServer* server);

} // namespace tilehost::host
