#include "host/diagnostics/console/bind_console.h"

#include "host/diagnostics/console/Console.h"
#include "lua/Registry.h"

namespace tilehost::host {

void BindConsole(lua::Registry& r)
{
    using KSV::Console;
    using Entry = Console::Log;
    r.Class<Console>("KSV.Console")
        .Base<engine::Behaviour>()
        .Static("GetInstance", &Console::GetInstance)
        .Static("AddLog", &Console::AddLog)
        .StaticProperty("CachedLogString", &Console::CachedLogString)
        .StaticProperty("s_logs",
                        [] { return std::vector<Entry>(Console::s_logs.begin(), Console::s_logs.end()); })
        .StaticField("IsOn", &Console::IsOn)
        .StaticField("maxLogs", &Console::maxLogs)
        .Field("toggleKey", &Console::toggleKey)
        .Field("toggleKey2", &Console::toggleKey2)
        .Field("shakeToOpen", &Console::shakeToOpen)
        .Field("shakeAcceleration", &Console::shakeAcceleration)
        .Field("restrictLogCount", &Console::restrictLogCount)
        .Field("enableDrag", &Console::enableDrag)
        .Field("m_isVisible", &Console::m_isVisible)
        .Field("m_isCollapse", &Console::m_isCollapse)
        .Field("m_scrollPosition", &Console::m_scrollPosition)
        .Field("m_windowRect", &Console::m_windowRect);
    r.Class<Entry>("KSV.Console.Log")
        .Factory([](const std::string& message, const std::string& stackTrace, int type) {
            return std::make_shared<Entry>(Entry{message, stackTrace, static_cast<engine::LogType>(type)});
        })
        .Field("message", &Entry::message)
        .Field("stackTrace", &Entry::stackTrace)
        .Property(
            "type", [](const Entry& e) { return static_cast<int>(e.type); },
            [](Entry& e, int type) { e.type = static_cast<engine::LogType>(type); });
    r.Class<KSV::ServerConsole>("KSV.ServerConsole").Base<engine::Behaviour>();
}

} // namespace tilehost::host
