/*
 * Gives scripts access to the console, its captured entries and the server console component. Most
 * members are bound straight to the C++ ones, while the entry list is handed out as a copy and the
 * log type crosses as a plain number. Window settings written by a script take effect when Update
 * or the drawing code next reads them.
 */
#include "host/diagnostics/console/bind_console.h"

#include "host/diagnostics/console/Console.h"
#include "lua/Registry.h"

namespace tilehost::host {

void BindConsole(lua::Registry& r)
{
    using KSV::Console;
    using Entry = Console::Log;
    // Each read of s_logs copies the whole list, so a script should keep the result in a local
    // while looping, and changing that copy leaves the console as it was. A new m_scrollPosition
    // or m_windowRect is noticed by comparison with the value last drawn, applied in the next
    // draw, and then overwritten with what the window really has.
    r.Class<Console>("KSV.Console")
        .Base<engine::Behaviour>()
        .Static("GetInstance", &Console::GetInstance)
        .Doc("the console under \"DOV\" (object \"Console\"), made on first call")
        .Static("AddLog", &Console::AddLog)
        .Doc("message, stackTrace, type, moduleType", "adds an entry as if the engine had logged it (moduleType has no effect)")
        .StaticProperty("CachedLogString", &Console::CachedLogString)
        .Doc("the newest captured lines for crash reports, after a \"#### GameUin:####\" header; \"\" when none")
        .StaticProperty("s_logs",
                        [] { return std::vector<Entry>(Console::s_logs.begin(), Console::s_logs.end()); })
        .Doc("a copy of the captured entries, oldest first")
        .StaticField("IsOn", &Console::IsOn)
        .Doc("when false, keys and shakes no longer toggle the window")
        .StaticField("maxLogs", &Console::maxLogs)
        .Doc("most entries kept when trimming; a negative value keeps none")
        .Field("toggleKey", &Console::toggleKey)
        .Doc("key code that toggles the window (back-quote by default)")
        .Field("toggleKey2", &Console::toggleKey2)
        .Doc("second key code that toggles the window (Escape by default)")
        .Field("shakeToOpen", &Console::shakeToOpen)
        .Doc("whether shaking the device toggles the window")
        .Field("shakeAcceleration", &Console::shakeAcceleration)
        .Doc("threshold on the squared length of the device's acceleration for a shake")
        .Field("restrictLogCount", &Console::restrictLogCount)
        .Doc("whether entries beyond maxLogs are trimmed")
        .Field("enableDrag", &Console::enableDrag)
        .Doc("whether the window can be dragged by its title bar")
        .Field("m_isVisible", &Console::m_isVisible)
        .Doc("whether the window is shown")
        .Field("m_isCollapse", &Console::m_isCollapse)
        .Doc("whether an entry repeating the message before it is left out of the window")
        .Field("m_scrollPosition", &Console::m_scrollPosition)
        .Doc("scroll position of the entry list")
        .Field("m_windowRect", &Console::m_windowRect)
        .Doc("the window's rect, x and y from the top-left");
    // An entry made here stands alone and does not appear in the console; AddLog is the way to add
    // one.
    r.Class<Entry>("KSV.Console.Log")
        .Factory([](const std::string& message, const std::string& stackTrace, int type) {
            // The number is cast without a range check, here and in the type setter, so it reads
            // back as the same number even when no log type has it.
            return std::make_shared<Entry>(Entry{message, stackTrace, static_cast<engine::LogType>(type)});
        })
        .Doc("message, stackTrace, type", "an entry of that message, stack trace and log type number")
        .Field("message", &Entry::message)
        .Doc("the logged message")
        .Field("stackTrace", &Entry::stackTrace)
        .Doc("the stack trace logged with it")
        .Property(
            "type", [](const Entry& e) { return static_cast<int>(e.type); },
            [](Entry& e, int type) { e.type = static_cast<engine::LogType>(type); })
        .Doc("the log type as its number");
    // Adds no members of its own, so scripts see just what Behaviour offers.
    r.Class<KSV::ServerConsole>("KSV.ServerConsole").Base<engine::Behaviour>();
}

} // namespace tilehost::host
