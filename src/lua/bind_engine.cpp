/*
 * Builds the script side of the engine by handing one registry to eight area functions, scene
 * objects first.
 */
#include "lua/BindEngine.h"

namespace tilehost::lua {

void BindEngine(Registry& r)
{
    detail::BindEngineScene(r);
    detail::BindEngineRuntime(r);
    detail::BindEngineAssets(r);
    detail::BindEngineJava(r);
    detail::BindEngineAudio(r);
    detail::BindEngineUi(r);
    detail::BindEngineUiLayout(r);
    detail::BindEngineUiEvents(r);
}

} // namespace tilehost::lua
