#pragma once
// A script environment: one Lua state with the standard libraries, the global table `Host` for
// the host's classes, built-in modules that `require` finds first, then the host module loader.
// Chunks load as text only, whichever way they come (`load`, `loadfile`, `dofile`, modules), and
// the state lives within the memory and time limits it was made with (ScriptLimits.h).
//
//   lua::Environment env;
//   env.Bind(BindEngine);                                  // a subsystem's registrations
//   env.SetModuleLoader([](const std::string& name) { return LoadModuleBytes(name); });
//   env.Run("local json = require('rapidjson') ...", "main");
//   env.Tick();                                            // housekeeping, now and then
//   env.Dispose();                                         // handles made by it turn inert
//
// The first slot of the main stack holds the error handler that host→script calls use when no
// script runs, so host code using State() keeps the stack balanced and never clears it.
#include "lua/Callable.h"
#include "lua/CollectorPacer.h"
#include "lua/EnvCore.h"
#include "lua/Registry.h"
#include "lua/ScriptLimits.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tilehost::lua {

class Environment {
  public:
    // A module's text and the chunk name its errors and tracebacks show. "@path" names a file
    // ("@Scripts/game/Lobby.lua" shows as Scripts/game/Lobby.lua:12); empty uses the module name.
    struct ModuleSource {
        ModuleSource(std::string text, std::string chunkName = {})
            : text(std::move(text)), chunkName(std::move(chunkName))
        {
        }
        std::string text;
        std::string chunkName;
    };
    // The module, or nullopt when the loader has no such module.
    using ModuleLoader = std::function<std::optional<ModuleSource>(const std::string& name)>;
    using BindFunction = void (*)(Registry&);

    explicit Environment(const ScriptLimits& limits = ScriptLimits::Defaults());
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    // Runs a subsystem's registrations.
    void Bind(const std::function<void(Registry&)>& bind);

    // A module that `require(name)` returns before any loader is asked: `open` pushes it.
    void AddBuiltinModule(const std::string& name, lua_CFunction open);
    // Consulted by `require` after the built-ins; a failure becomes an error of that require.
    void SetModuleLoader(ModuleLoader loader);

    // Runs Lua text with a chunk name; a Lua error throws ScriptError.
    void Run(std::string_view text, const std::string& chunkName);
    // Compiles Lua text without running it; a syntax error throws ScriptError.
    void Compile(std::string_view text, const std::string& chunkName);
    // Runs Lua text and converts its first result.
    template <class T> T Evaluate(std::string_view text, const std::string& chunkName = "=eval");

    template <class T> T Global(const std::string& name);
    template <class T> void SetGlobal(const std::string& name, const T& value);

    // Housekeeping: releases references let go of on other threads, and starts forgetting the
    // engine objects destroyed since the last Tick (a pass over every object the scripts hold,
    // run by TidyIdentities a slice at a time, its first slice here). Garbage is collected by
    // the pacer, a step at a time after each frame.
    void Tick();
    // Goes on with that pass over up to `entries` objects (one frame's share); returns whether
    // it is over.
    static constexpr std::size_t kIdentitySlice = 4096;
    bool TidyIdentities(std::size_t entries = kIdentitySlice);
    // Engine objects whose Lua values the identity cache may still hold.
    std::size_t TrackedIdentities() const { return m_core->identities.Tracked(); }
    // A full collection now (a release of unused assets wants everything unreachable gone).
    void CollectGarbage();
    // The pacing of the collector to the frame loop; null once disposed.
    CollectorPacer* Collector() const { return m_collector.get(); }

    // Closes the state; every handle and callable made by it turns inert. Refused while a
    // script call is running.
    void Dispose();
    bool IsDisposed() const { return m_state == nullptr; }

    lua_State* State() const;
    Registry& GetRegistry();
    // Bytes the state holds now, counted by its allocator.
    std::size_t MemoryInUse() const { return m_budget->used; }
    const std::shared_ptr<EnvCore>& Core() const { return m_core; }

  private:
    void Load(std::string_view text, const std::string& chunkName); // pushes the chunk
    static int HostSearcher(lua_State* L);

    // Declared first: the state's memory is handed back to it while the state closes.
    std::unique_ptr<MemoryBudget> m_budget;
    lua_State* m_state = nullptr;
    std::shared_ptr<EnvCore> m_core;
    std::unique_ptr<Registry> m_registry;
    ModuleLoader m_loader;
    std::unique_ptr<CollectorPacer> m_collector;
    std::uint64_t m_destructionsSeen = ~std::uint64_t{0}; // engine destructions at the last Tick
};

template <class T> T Environment::Evaluate(std::string_view text, const std::string& chunkName)
{
    lua_State* L = State();
    StackRestore restore(L);
    Load(text, chunkName);
    ProtectedCall(L, 0, 1);
    return Convert<T>::Get(L, -1);
}

template <class T> T Environment::Global(const std::string& name)
{
    lua_State* L = State();
    StackRestore restore(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(L, name.c_str());
    lua_rawget(L, -2);
    try {
        return Convert<T>::Get(L, -1);
    } catch (const TypeError& e) {
        throw TypeError("global '" + name + "': " + e.what());
    }
}

template <class T> void Environment::SetGlobal(const std::string& name, const T& value)
{
    lua_State* L = State();
    StackRestore restore(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(L, name.c_str());
    Convert<T>::Push(L, value);
    lua_rawset(L, -3);
}

} // namespace tilehost::lua
