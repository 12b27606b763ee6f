#include "app/HostApi.h"

#include "host/net/devserver/DevServerScript.h"
#include "host/setup/HostSetup.h"
#include "lua/ApiDump.h"
#include "lua/Environment.h"

namespace tilehost::app {

namespace {
// `describe` applied to the documentation of the game's surface (every host binding, as each
// game environment gets them), then to the development server's, a section of its own.
template <class Describe> std::string FromDocs(Describe describe, const std::string& serverHeading)
{
    lua::Environment game;
    for (const auto& bind : host::HostBindings())
        game.Bind(bind);
    lua::Environment server;
    server.Bind([](lua::Registry& r) { host::BindDevServer(r, nullptr); });
    return describe(game.GetRegistry().Docs(), true) + serverHeading +
           describe(server.GetRegistry().Docs(), false);
}
} // namespace

std::string HostApiListing()
{
    return FromDocs([](const lua::ApiDocs& docs, bool) { return lua::DescribeApi(docs); },
                    "\n-- The development server: what server/main.lua of `tilehost serve` reaches --\n");
}

std::string HostApiAnnotations()
{
    return FromDocs([](const lua::ApiDocs& docs, bool first) { return lua::LuaLsAnnotations(docs, first); },
                    "\n-- The development server: what server/main.lua of `tilehost serve` reaches.\n");
}

} // namespace tilehost::app
