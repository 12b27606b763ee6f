// KSV.Console from scripts: the keys and limits as settings, AddLog, the entry records, the
// crash-report text, the window flags, and ServerConsole as a component.
#include "ConsoleFixture.h"

namespace tilehost::test {
namespace {

class ConsoleLuaTest : public ConsoleFixture {
  protected:
    ConsoleLuaTest()
    {
        WriteBootstrap();
        host::CSLuaBridge::Init();
    }
    // The leading "=" makes Lua use "test" as it stands as the chunk name in error messages.
    void Run(const std::string& code) { Env().Run(code, "=test"); }
};

TEST_F(ConsoleLuaTest, ScriptsSetTheKeysAndLimitsAndReadTheEntries)
{
    // With maxLogs at 2 the third line pushes out "first", so logs[1] is "boom". CachedLogString
    // still lists all three, because the crash-report text has its own limit. A maxLogs of -1
    // leaves no entry at all, so it must be raised again before the line from Log.Info can be
    // found at index 1.
    Run(R"(
        local Console = Host.KSV.Console
        local console = Console.GetInstance()
        assert(console == Console.GetInstance())
        assert(console.toggleKey == 96 and console.toggleKey2 == 27)
        assert(console.shakeToOpen and console.shakeAcceleration == 4 and console.restrictLogCount)
        assert(Console.IsOn and Console.maxLogs == 1000 and not console.enableDrag)
        assert(Console.CachedLogString == "")
        console.toggleKey = 282
        Console.maxLogs = 2
        Console.AddLog("first", "", 3, 0)
        Console.AddLog("boom", "at line 7", 0, 0)
        Console.AddLog("careful", "", 2, 0)
        local logs = Console.s_logs
        assert(#logs == 2, #logs)
        assert(logs[1].message == "boom" and logs[1].stackTrace == "at line 7" and logs[1].type == 0)
        assert(logs[2].message == "careful" and logs[2].type == 2)
        local record = Console.Log("made", "here", 4)
        assert(record.message == "made" and record.stackTrace == "here" and record.type == 4)
        record.type = 1
        assert(record.type == 1)
        assert(Console.CachedLogString == "#### GameUin:####\nfirst\nboom\ncareful\n")
        Console.maxLogs = -1
        Console.AddLog("gone", "", 3, 0)
        assert(#Console.s_logs == 0)
        Console.maxLogs = 1000
        Host.KSV.Log.Info("from the logging front", "Lobby")
        assert(Console.s_logs[1].message:find("[Lobby]from the logging front", 1, true))
    )");
    // 282 is the toggle key the script has just set, so this shows that a key changed from a
    // script takes effect on the next press. PressKey runs two frames, one for the press and one
    // for the release.
    PressKey(282);
    EXPECT_TRUE(Console::GetInstance()->m_isVisible);
    Run(R"(
        local console = Host.KSV.Console.GetInstance()
        assert(console.m_isVisible)
        console.m_isVisible = false
        Host.KSV.Console.IsOn = false
    )");
    // The script has hidden the window and cleared IsOn. The same key now has to leave it hidden,
    // which shows that IsOn switches off the toggle and not just the drawing.
    PressKey(282);
    EXPECT_FALSE(Console::GetInstance()->m_isVisible);
}

// The component is found by its registered name and starts enabled; nothing else has to be set up
// on the C++ side.
TEST_F(ConsoleLuaTest, ServerConsoleIsAComponentScriptsCanAdd)
{
    Run(R"(
        local go = Host.Engine.GameObject("server")
        local c = go:AddComponent("KSV.ServerConsole")
        assert(c ~= nil and c.enabled)
    )");
}

} // namespace
} // namespace tilehost::test
