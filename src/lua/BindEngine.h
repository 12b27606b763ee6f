#pragma once
// The engine's basics under Host.Engine: objects, game objects, components, transforms, vectors,
// time, the engine log, scene loading, storage paths, the script task waits, Java interop, audio,
// and the asset kinds with their loader.
#include "lua/Registry.h"

namespace tilehost::engine {
class PackagedResources;
class Storage;
} // namespace tilehost::engine

namespace tilehost::lua {

void BindEngine(Registry& r);

// The storage whose paths Host.Engine.Application shows; none until the runner sets it.
void SetScriptStorage(const engine::Storage* storage);
// The packaged resources Host.Engine.Resources loads from; none until the runner sets them.
void SetScriptResources(engine::PackagedResources* resources);
// Those resources; a tilehost::Error when none are set.
engine::PackagedResources& ScriptResources();

namespace detail {
void BindEngineScene(Registry& r);
void BindEngineRuntime(Registry& r);
void BindEngineAssets(Registry& r);
void BindEngineJava(Registry& r);
void BindEngineAudio(Registry& r);
void BindEngineUi(Registry& r);
void BindEngineUiLayout(Registry& r);
void BindEngineUiEvents(Registry& r);
} // namespace detail

} // namespace tilehost::lua
