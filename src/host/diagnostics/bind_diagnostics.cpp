#include "host/diagnostics/bind_diagnostics.h"

#include "host/diagnostics/Log.h"
#include "lua/ErrorBridge.h"
#include "lua/Registry.h"
#include "lua/ScriptValue.h"

namespace tilehost::host {

namespace {
using Plain = void (*)(const std::string&, const std::string&);
using Formatted = void (*)(const std::string&, const std::string&, const KSV::Log::Args&);

// Level(message, module [, theObject]) or, with a table third, Level(module, format, args):
// the table's elements fill {0}, {1}, ... as their text.
template <Plain plain, Formatted formatted>
int WriteAtLevel(lua_State* L)
{
    return lua::Guard(L, [&] {
        const std::string first = luaL_checkstring(L, 1);
        const std::string second = luaL_checkstring(L, 2);
        if (lua_type(L, 3) != LUA_TTABLE) {
            plain(first, second);
            return 0;
        }
        std::vector<std::string> args;
        const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, 3));
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, 3, i);
            args.emplace_back(luaL_tolstring(L, -1, nullptr));
            lua_pop(L, 2);
        }
        formatted(first, second, args);
        return 0;
    });
}
} // namespace

void BindDiagnostics(lua::Registry& r)
{
    r.Class<KSV::Log>("KSV.Log")
        .StaticField("logLevel", &KSV::Log::logLevel)
        .StaticField("deviceName", &KSV::Log::deviceName)
        .StaticField("logIgnoreModule", &KSV::Log::logIgnoreModule)
        .RawStatic("Debug", WriteAtLevel<&KSV::Log::Debug, &KSV::Log::DebugFormat>)
        .RawStatic("Info", WriteAtLevel<&KSV::Log::Info, &KSV::Log::InfoFormat>)
        .RawStatic("Waring", WriteAtLevel<&KSV::Log::Waring, &KSV::Log::WaringFormat>)
        .RawStatic("Error", WriteAtLevel<&KSV::Log::Error, &KSV::Log::ErrorFormat>);
    r.Class<KSV::ExtendDebugClass>("ExtendDebugClass")
        .Static("ConsolePrint", [](const lua::ScriptValue&, const std::string& message) {
            KSV::ExtendDebugClass::ConsolePrint(message);
        });
}

} // namespace tilehost::host
