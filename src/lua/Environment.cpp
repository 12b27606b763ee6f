#include "lua/Environment.h"

#include "engine/scene/Object.h"
#include "lua/Json.h"

#include <cstdint>
#include <cstring>

namespace tilehost::lua {

namespace {
// Precompiled chunks are not verified by Lua: crafted bytecode corrupts memory. The base
// library's loaders keep their signatures but take text only, whatever mode is asked for.
// Calls the original loader (upvalue 1) with the mode argument at `modeIndex` set to "t". An
// environment argument after it is passed only when it was given: "none" and nil differ there.
int LoadWithTextMode(lua_State* L, int modeIndex)
{
    if (lua_gettop(L) < modeIndex) lua_settop(L, modeIndex);
    lua_pushliteral(L, "t");
    lua_replace(L, modeIndex);
    const int nargs = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, nargs, LUA_MULTRET);
    return lua_gettop(L);
}

int LoadText(lua_State* L)
{
    return LoadWithTextMode(L, 3); // load(chunk, chunkname, mode, env)
}

int LoadFileText(lua_State* L)
{
    return LoadWithTextMode(L, 2); // loadfile(filename, mode, env)
}

int DoFileText(lua_State* L)
{
    const char* name = luaL_optstring(L, 1, nullptr);
    lua_settop(L, 1);
    if (luaL_loadfilex(L, name, "t") != LUA_OK) return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

void TextOnlyLoaders(lua_State* L)
{
    lua_getglobal(L, "load");
    lua_pushcclosure(L, LoadText, 1);
    lua_setglobal(L, "load");
    lua_getglobal(L, "loadfile");
    lua_pushcclosure(L, LoadFileText, 1);
    lua_setglobal(L, "loadfile");
    lua_pushcfunction(L, DoFileText);
    lua_setglobal(L, "dofile");
}

// An error outside any protected call; throwing beats the default abort.
int Panic(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    throw ScriptError(std::string("unprotected script error: ") + (message ? message : "?"), {});
}
} // namespace

Environment::Environment(const ScriptLimits& limits) : m_budget(std::make_unique<MemoryBudget>())
{
    m_budget->limit = limits.memoryBytes > 0 ? limits.memoryBytes : SIZE_MAX;
    m_state = lua_newstate(MemoryBudget::Allocate, m_budget.get());
    if (m_state == nullptr) throw Error("cannot create a script environment: out of memory");
    m_core = std::make_shared<EnvCore>(m_state);
    EnvCore* core = m_core.get();
    std::memcpy(lua_getextraspace(m_state), &core, sizeof core);
    lua_atpanic(m_state, Panic);
    core->watchdog.budgetSeconds = limits.callSeconds;
    core->watchdog.Install(m_state);
    // Kept for the whole life of the state: calls made at its base use it instead of pushing one.
    PushTraceback(m_state);
    luaL_openlibs(m_state);
    m_registry = std::make_unique<Registry>(m_state);
    m_core->registry = m_registry.get();

    // require: built-ins (package.preload) first, then the host loader, nothing from disk.
    lua_State* L = m_state;
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    lua_rawgeti(L, -1, 1);
    lua_newtable(L);
    lua_insert(L, -2);
    lua_rawseti(L, -2, 1);
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, HostSearcher, 1);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, -3, "searchers");
    lua_pop(L, 2);
    lua_getglobal(L, "package");
    lua_pushnil(L);
    lua_setfield(L, -2, "loadlib");
    lua_pop(L, 1);
    TextOnlyLoaders(L);
    m_collector = std::make_unique<CollectorPacer>(L);

    AddBuiltinModule("rapidjson", OpenRapidJson);
}

Environment::~Environment()
{
    if (m_state == nullptr) return;
    m_core->ForgetCalls(); // a destructor cannot refuse
    Dispose();
}

lua_State* Environment::State() const
{
    if (m_state == nullptr) throw StaleError("the script environment was disposed");
    return m_state;
}

Registry& Environment::GetRegistry()
{
    State();
    return *m_registry;
}

void Environment::Bind(const std::function<void(Registry&)>& bind)
{
    lua_State* L = State();
    StackRestore restore(L);
    bind(*m_registry);
    m_registry->Finish();
}

void Environment::AddBuiltinModule(const std::string& name, lua_CFunction open)
{
    lua_State* L = State();
    StackRestore restore(L);
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
    lua_pushcfunction(L, open);
    lua_setfield(L, -2, name.c_str());
}

void Environment::SetModuleLoader(ModuleLoader loader)
{
    m_loader = std::move(loader);
}

int Environment::HostSearcher(lua_State* L)
{
    auto* env = static_cast<Environment*>(lua_touserdata(L, lua_upvalueindex(1)));
    std::string name = luaL_checkstring(L, 1);
    if (!env->m_loader) {
        lua_pushfstring(L, "no host loader for module '%s'", name.c_str());
        return 1;
    }
    std::optional<ModuleSource> module;
    Guard(L, [&] {
        module = env->m_loader(name);
        return 0;
    });
    if (!module) {
        lua_pushfstring(L, "no module '%s' from the host loader", name.c_str());
        return 1;
    }
    const std::string& chunkName = module->chunkName.empty() ? name : module->chunkName;
    if (luaL_loadbufferx(L, module->text.data(), module->text.size(), chunkName.c_str(), "t") != LUA_OK)
        return luaL_error(L, "error loading module '%s':\n\t%s", name.c_str(), lua_tostring(L, -1));
    lua_pushstring(L, name.c_str());
    return 2;
}

void Environment::Load(std::string_view text, const std::string& chunkName)
{
    lua_State* L = State();
    // Text only: precompiled chunks are not verified by Lua and could corrupt memory.
    if (luaL_loadbufferx(L, text.data(), text.size(), chunkName.c_str(), "t") != LUA_OK) {
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "cannot load chunk";
        lua_pop(L, 1);
        throw ScriptError(message, {});
    }
}

void Environment::Run(std::string_view text, const std::string& chunkName)
{
    lua_State* L = State();
    StackRestore restore(L);
    Load(text, chunkName);
    ProtectedCall(L, 0, 0);
}

void Environment::Compile(std::string_view text, const std::string& chunkName)
{
    StackRestore restore(State());
    Load(text, chunkName);
}

void Environment::Tick()
{
    lua_State* L = State();
    StackRestore restore(L);
    m_core->ReleasePending();
    // Only a destruction gives the walk of every object the scripts have seen something to do.
    const std::uint64_t destructions = engine::Object::Destructions();
    if (destructions != m_destructionsSeen) m_core->identities.Start();
    m_destructionsSeen = destructions;
    ForgetDeadObjects(L, kIdentitySlice);
}

bool Environment::TidyIdentities(std::size_t entries)
{
    if (m_state == nullptr) return true;
    StackRestore restore(m_state);
    return ForgetDeadObjects(m_state, entries);
}

void Environment::CollectGarbage()
{
    if (m_collector) m_collector->CollectAll();
}

void Environment::Dispose()
{
    if (m_state == nullptr) return;
    // A script→host call counts too: a task's coroutine may be the one running.
    if (!m_core->AtBase())
        throw Error("cannot dispose the script environment while a script call is running");
    lua_State* L = m_state;
    m_state = nullptr;
    m_core->Detach(); // references released from here on (even by finalisers) touch nothing
    m_core->registry = nullptr;
    lua_close(L);
    m_core->identities.Clear();
    m_registry.reset();
    m_collector.reset();
}

} // namespace tilehost::lua
