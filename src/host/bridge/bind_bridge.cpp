/*
 * Exposes the environment component to scripts, so that they can request a reset, hand text across
 * it and tune the housekeeping and collector pacing.
 */
#include "host/bridge/bind_bridge.h"

#include "host/bridge/CSLuaEnvComponent.h"
#include "lua/Registry.h"

namespace tilehost::host {

void BindBridge(lua::Registry& r)
{
    // The three pacing values are statics bound by address: a script's write changes what Update
    // and the idle phase read next, with no setter to check it. Writing s_lastGCTime shifts the
    // next housekeeping step. param belongs to the component object, not to the script
    // environment, which is why it can outlast a reset.
    r.Class<CSLuaEnvComponent>("CSLuaEnvComponent")
        .Base<engine::Behaviour>()
        .Static("Create", &CSLuaEnvComponent::Create)
        .Doc("the component on \"CSLuaEnvGo\" (made, and kept across scene loads, on first use)")
        .Method("ResetLuaEnvAndLoadScene", &CSLuaEnvComponent::ResetLuaEnvAndLoadScene)
        .Doc("sceneName, param", "at the end of the frame: destroys the script components under \"DOV\", "
                                 "starts fresh scripts and loads sceneName; param survives")
        .Field("param", &CSLuaEnvComponent::param)
        .Doc("text handed across a reset to the new scripts")
        .StaticField("gcInterval", &CSLuaEnvComponent::gcInterval)
        .Doc("seconds between two housekeeping steps of the script environment")
        .StaticField("gcBudgetMs", &CSLuaEnvComponent::gcBudgetMs)
        .Doc("milliseconds the garbage collector may take after each frame's work (more when the "
             "garbage outruns it, and in the time left before the next frame)")
        .StaticField("s_lastGCTime", &CSLuaEnvComponent::s_lastGCTime)
        .Doc("the game time of the last housekeeping step");
}

} // namespace tilehost::host
