#include "host/diagnostics/bind_diagnostics.h"

#include "host/diagnostics/Log.h"
#include "lua/Registry.h"

namespace tilehost::host {

namespace {
using Plain = void (*)(const std::string&, const std::string&);
using Formatted = void (*)(const std::string&, const std::string&, const KSV::Log::Args&);

// Level(message, module [, theObject]) or, with a table third, Level(module, format, args):
// the table's elements fill {0}, {1}, ... as their text.
template <Plain plain, Formatted formatted> void BindLevel(lua::ClassBuilder<KSV::Log>& c, const char* name)
{
    c.Static(name,
             [](const lua::Text& module, const lua::Text& format, const std::vector<lua::Text>& args) {
                 std::vector<std::string> texts;
                 for (const lua::Text& arg : args)
                     texts.push_back(arg.text);
                 formatted(module.text, format.text, texts);
             })
        .Static(name, [](const lua::Text& message, const lua::Text& module,
                         const lua::VarArgs<lua::ScriptValue>&) { plain(message.text, module.text); });
}
} // namespace

void BindDiagnostics(lua::Registry& r)
{
    auto log = r.Class<KSV::Log>("KSV.Log")
                   .StaticField("logLevel", &KSV::Log::logLevel)
                   .StaticField("deviceName", &KSV::Log::deviceName)
                   .StaticField("logIgnoreModule", &KSV::Log::logIgnoreModule);
    BindLevel<&KSV::Log::Debug, &KSV::Log::DebugFormat>(log, "Debug");
    BindLevel<&KSV::Log::Info, &KSV::Log::InfoFormat>(log, "Info");
    BindLevel<&KSV::Log::Waring, &KSV::Log::WaringFormat>(log, "Waring");
    BindLevel<&KSV::Log::Error, &KSV::Log::ErrorFormat>(log, "Error");
    r.Class<KSV::ExtendDebugClass>("ExtendDebugClass")
        .Static("ConsolePrint", [](const lua::ScriptValue&, const std::string& message) {
            KSV::ExtendDebugClass::ConsolePrint(message);
        });
}

} // namespace tilehost::host
