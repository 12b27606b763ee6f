#include "host/bridge/CSLuaBridge.h"

#include "host/resources/ResManager.h"

namespace tilehost::host {

namespace {
// "@path" makes Lua show the path itself ("Scripts/game/Lobby.lua:12:"), not [string "..."].
std::string ChunkName(const std::string& origin)
{
    return "@" + origin;
}
} // namespace

std::unique_ptr<lua::Environment> CSLuaBridge::luaEnv;
CSLuaBridge::NewLuaComponentDelegate CSLuaBridge::s_newLuaComponent;
CSLuaBridge::GetComponentNameDelegate CSLuaBridge::s_getComponentName;
CSLuaBridge::Bool_LuaTableStringDelegate CSLuaBridge::s_isKindOf;
std::vector<CSLuaBridge::BindFunction> CSLuaBridge::s_bindings;

void CSLuaBridge::SetBindings(std::vector<BindFunction> bindings)
{
    s_bindings = std::move(bindings);
}

void CSLuaBridge::Init()
{
    if (luaEnv) return;
    // Stored before anything can fail: a failed boot leaves the environment, without hooks.
    luaEnv = std::make_unique<lua::Environment>(); // "rapidjson" is one of its built-ins
    for (const auto& bind : s_bindings)
        luaEnv->Bind(bind);
    luaEnv->SetModuleLoader([](const std::string& name) -> std::optional<lua::Environment::ModuleSource> {
        auto source = ResManager::GetInstance()->LoadLuaSource(name);
        return lua::Environment::ModuleSource{std::string(source.bytes.begin(), source.bytes.end()),
                                              ChunkName(source.origin)};
    });

    // Chunks are named by their file, so that errors point at a line an editor can open.
    const auto bootstrap = ResManager::GetInstance()->LoadLuaSource("engine.LuaCSBridge");
    luaEnv->Run(
        std::string_view(reinterpret_cast<const char*>(bootstrap.bytes.data()), bootstrap.bytes.size()),
        ChunkName(bootstrap.origin));

    s_newLuaComponent = luaEnv->Global<NewLuaComponentDelegate>("CSCallLua_NewLuaComponent");
    s_getComponentName = luaEnv->Global<GetComponentNameDelegate>("CSCallLua_GetCompName");
    s_isKindOf = luaEnv->Global<Bool_LuaTableStringDelegate>("CSCallLua_IsKindOf");
}

void CSLuaBridge::Dispose()
{
    s_newLuaComponent = {};
    s_getComponentName = {};
    s_isKindOf = {};
    if (luaEnv) {
        luaEnv->Dispose();
        luaEnv.reset();
    }
}

void CSLuaBridge::ReStart()
{
    Dispose();
    Init();
}

lua::Environment& CSLuaBridge::LuaEnv()
{
    Init();
    return *luaEnv;
}

const CSLuaBridge::NewLuaComponentDelegate& CSLuaBridge::NewLuaComponent()
{
    Init();
    return s_newLuaComponent;
}

const CSLuaBridge::GetComponentNameDelegate& CSLuaBridge::GetComponentName()
{
    Init();
    return s_getComponentName;
}

const CSLuaBridge::Bool_LuaTableStringDelegate& CSLuaBridge::IsKindOf()
{
    Init();
    return s_isKindOf;
}

} // namespace tilehost::host
