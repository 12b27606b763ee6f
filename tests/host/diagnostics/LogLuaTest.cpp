// KSV.Log from scripts: both call shapes, the level filter and ConsolePrint.
#include "host/diagnostics/bind_diagnostics.h"

#include "engine/core/Log.h"
#include "lua/LuaFixture.h"

#include <thread>

using namespace tilehost;

namespace {
// Collects the message of each engine log entry, so a test can compare what a script call wrote.
class LogLua : public lua::LuaFixture {
  protected:
    LogLua()
    {
        engine::EngineLog::Instance().SetMainThread(std::this_thread::get_id());
        m_id = engine::EngineLog::Instance().AddListener(
            [this](const engine::LogEntry& e) { lines.push_back(e.message); });
        Bind(host::BindDiagnostics);
    }
    ~LogLua() override
    {
        // The listener captures this fixture and must go before it does. The level is a static
        // that scripts share with the C++ side, so it is reset or later tests would lose lines.
        engine::EngineLog::Instance().RemoveListener(m_id);
        env.Run("Host.KSV.Log.logLevel = 0", "=reset");
    }
    std::vector<std::string> lines;

  private:
    engine::EngineLog::ListenerId m_id = 0;
};
} // namespace

// The plain form takes the message first, the formatted one the module first. Level 4 drops the
// second Info, and "{1}" with one argument is logged as a FormatException without raising an error
// in the script.
TEST_F(LogLua, PlainAndFormattedFormsFromScripts)
{
    Run(R"(
        local Log = Host.KSV.Log
        Log.Info("hello", "Lobby")
        Log.Waring("Net", "x={0} y={1}", {5, "z"})
        Log.logLevel = 4
        Log.Info("dropped", "Lobby")
        Log.Error("Net", "bad {1}", {1})
    )");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].ends_with("[Lobby]hello")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with("[Net]x=5 y=z")) << lines[1];
    EXPECT_NE(lines[2].find("[Net]FormatException"), std::string::npos) << lines[2];
    EXPECT_EQ(Eval<int>("Host.KSV.Log.logLevel"), 4);
}
