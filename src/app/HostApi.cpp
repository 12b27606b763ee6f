#include "app/HostApi.h"

#include "host/setup/HostSetup.h"
#include "lua/ApiDump.h"
#include "lua/Environment.h"

namespace tilehost::app {

namespace {
// `describe` applied to the documentation of a fresh environment with every host binding.
template <class Describe> std::string FromHostDocs(Describe describe)
{
    lua::Environment env;
    for (const auto& bind : host::HostBindings())
        env.Bind(bind);
    return describe(env.GetRegistry().Docs());
}
} // namespace

std::string HostApiListing()
{
    return FromHostDocs([](const lua::ApiDocs& docs) { return lua::DescribeApi(docs); });
}

std::string HostApiAnnotations()
{
    return FromHostDocs([](const lua::ApiDocs& docs) { return lua::LuaLsAnnotations(docs); });
}

} // namespace tilehost::app
