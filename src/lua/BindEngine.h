#pragma once
// The engine's basics under Host.Engine: objects, game objects, components, transforms, vectors,
// time, the engine log, scene loading, storage paths, the script task waits, Java interop and
// audio.
#include "lua/Registry.h"

namespace tilehost::engine {
class Storage;
}

namespace tilehost::lua {

void BindEngine(Registry& r);

// The storage whose paths Host.Engine.Application shows; none until the runner sets it.
void SetScriptStorage(const engine::Storage* storage);

namespace detail {
void BindEngineScene(Registry& r);
void BindEngineRuntime(Registry& r);
void BindEngineJava(Registry& r);
void BindEngineAudio(Registry& r);
} // namespace detail

} // namespace tilehost::lua
