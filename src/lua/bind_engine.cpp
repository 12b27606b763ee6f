#include "lua/BindEngine.h"

namespace tilehost::lua {

void BindEngine(Registry& r)
{
    detail::BindEngineScene(r);
    detail::BindEngineRuntime(r);
    detail::BindEngineAssets(r);
    detail::BindEngineJava(r);
    detail::BindEngineAudio(r);
}

} // namespace tilehost::lua
