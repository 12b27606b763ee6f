/*
 * Exposes the logging front to scripts by registering two overloads under each level name, one
 * taking a plain message and one taking a format with a table of values. One template builds both
 * for a level, so the four levels differ only in the functions, name and wording handed to it.
 * Both overloads end in the matching KSV::Log function.
 */
#include "host/diagnostics/bind_diagnostics.h"

#include "host/diagnostics/Log.h"
#include "lua/Registry.h"

namespace tilehost::host {

namespace {
using Plain = void (*)(const std::string&, const std::string&);
using Formatted = void (*)(const std::string&, const std::string&, const KSV::Log::Args&);

// Level(message, module [, theObject]) or, with a table third, Level(module, format, args):
// the table's elements fill {0}, {1}, ... as their text.
template <Plain plain, Formatted formatted>
void BindLevel(lua::ClassBuilder<KSV::Log>& c, const char* name, const std::string& level)
{
    // Here the module comes first, while the plain overload below takes the message first.
    c.Static(name,
             [](const lua::Text& module, const lua::Text& format, const std::vector<lua::Text>& args) {
                 // Passed on as an engaged optional, so even an empty table counts as a given
                 // argument list, not an absent one.
                 std::vector<std::string> texts;
                 for (const lua::Text& arg : args)
                     texts.push_back(arg.text);
                 // Module "net", format "got {0} of {1}" and a table of 3 and 5 give "got 3 of 5".
                 formatted(module.text, format.text, texts);
             })
        .Doc("module, format, args", "logs format at the " + level +
                                         " level under module, {0}, {1}, ... replaced by the texts of args")
        .Static(name, [](const lua::Text& message, const lua::Text& module,
                         const lua::VarArgs<lua::ScriptValue>&) { plain(message.text, module.text); })
        .Doc("message, module, ...",
             "logs message at the " + level + " level under module (\"[module]message\")");
}
} // namespace

void BindDiagnostics(lua::Registry& r)
{
    auto log = r.Class<KSV::Log>("KSV.Log")
                   .StaticField("logLevel", &KSV::Log::logLevel)
                   .Doc("lines below this level are dropped: 1 Debug, 2 Info, 3 Waring, 4 Error")
                   .StaticField("deviceName", &KSV::Log::deviceName)
                   .Doc("kept for scripts; not used when writing")
                   .StaticField("logIgnoreModule", &KSV::Log::logIgnoreModule)
                   .Doc("kept for scripts; not used when writing");
    // Both functions must belong to the same level: all share the same two signatures, so a mixed
    // pair would still compile.
    BindLevel<&KSV::Log::Debug, &KSV::Log::DebugFormat>(log, "Debug", "debug");
    BindLevel<&KSV::Log::Info, &KSV::Log::InfoFormat>(log, "Info", "info");
    BindLevel<&KSV::Log::Waring, &KSV::Log::WaringFormat>(log, "Waring", "warning");
    BindLevel<&KSV::Log::Error, &KSV::Log::ErrorFormat>(log, "Error", "error");
    r.Class<KSV::ExtendDebugClass>("ExtendDebugClass")
        .Static("ConsolePrint",
                [](const lua::ScriptValue&, const std::string& message) {
                    // The script passes the receiver as first argument; it is ignored and the
                    // message is read from the second.
                    KSV::ExtendDebugClass::ConsolePrint(message);
                })
        .Doc("self, message", "prints message and a line break on standard output (not the engine log)");
}

} // namespace tilehost::host
