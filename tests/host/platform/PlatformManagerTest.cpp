// PlatformManager's crash-reporter set-up from Lua, and script errors reported at its level.
#include "engine/platform/CrashReporter.h"
#include "host/HostFixture.h"

namespace tilehost::host {
namespace {

using engine::CrashReporter;
using engine::LogType;

// The crash reporter is one instance for the whole process, so its state outlives the engine of a
// single test and has to be put back after each one.
class PlatformManagerTest : public tilehost::test::HostFixture {
  protected:
    void SetUp() override { WriteBootstrap(); }
    void TearDown() override { CrashReporter::Instance().Reset(); }

    // Splices isDebug into the script as a Lua literal. The other arguments are fixed and all
    // differ, so a value stored in the wrong place fails the checks.
    void Init(bool isDebug)
    {
        Env().Run(std::string("Host.PlatformManager.GetInstance():InitCrashReporter('app-42', ") +
                      (isDebug ? "true" : "false") + ", 'channel-9', 'user-1', '2.3.4')",
                  "=init");
    }
};

TEST_F(PlatformManagerTest, InitCrashReporterRunsTheSetUpSteps)
{
    Init(true);
    // A reference to the single instance, so the check after SetUserId sees the new user without
    // fetching it again.
    const auto& reporter = CrashReporter::Instance();
    EXPECT_TRUE(Logged(
        "[PlatformManager.InitCrashReporter]: isDebug=true channelId=channel-9 userId=user-1 version=2.3.4"));
    EXPECT_EQ(reporter.AppId(), "app-42");
    EXPECT_EQ(reporter.GetDefaults().channel, "channel-9");
    EXPECT_EQ(reporter.GetDefaults().version, "2.3.4");
    EXPECT_EQ(reporter.GetDefaults().user, "user-1");
    EXPECT_EQ(reporter.GetDefaults().startDelaySeconds, 0);
    EXPECT_TRUE(reporter.DebugMode());
    // Debug mode lowers the threshold to error lines; without it the level is Exception, as the
    // next test checks.
    EXPECT_EQ(reporter.ReportLevel(), LogType::Error);
    EXPECT_FALSE(reporter.QuitAfterReport());
    EXPECT_EQ(reporter.Folder(),
              std::filesystem::path(engine->GetStorage()->PersistentDataPath()) / "crashes");

    Env().Run("Host.PlatformManager.GetInstance():SetUserId('user-2')", "=user");
    EXPECT_EQ(reporter.GetDefaults().user, "user-2");
}

TEST_F(PlatformManagerTest, ScriptErrorsAtAndBelowTheReportLevel)
{
    // Without debugging only exceptions are reported: a script error that reaches the engine
    // (as one raised in a component callback does) is one; an error line is not.
    Init(false);
    EXPECT_EQ(CrashReporter::Instance().ReportLevel(), LogType::Exception);
    Env().Run("Host.Engine.Debug.LogError('an error line below the level')", "=below");
    // Hands the engine an exception directly, with a made-up traceback, so no failing component is
    // needed.
    engine::LogException("script error reaching the engine", "stack traceback: [string \"game\"]:3");
    // One record, not two, shows that the error line was left out. ASSERT stops the test here,
    // since the next line indexes the list.
    ASSERT_EQ(CrashReporter::Instance().RecordedErrors().size(), 1u);
    EXPECT_EQ(CrashReporter::Instance().RecordedErrors()[0].message, "script error reaching the engine");

    // Debugging reports error lines too.
    Init(true);
    Env().Run("Host.Engine.Debug.LogError('an error line at the level')", "=at");
    Env().Run("Host.Engine.Debug.LogWarning('a warning below it')", "=warn");
    // The second Init keeps what was recorded: the exception is still entry 0, the error line
    // becomes entry 1, and the warning adds nothing.
    ASSERT_EQ(CrashReporter::Instance().RecordedErrors().size(), 2u);
    EXPECT_EQ(CrashReporter::Instance().RecordedErrors()[1].message, "an error line at the level");
    EXPECT_FALSE(engine->QuitRequested());
}

} // namespace
} // namespace tilehost::host
