/*
 * Tests the crash reporter in two ways: child processes that really crash and leave a dump, which
 * the next Open turns into a report, and errors logged in this process, which the installed
 * handler records. The reporter is a single instance shared by all tests, so the fixture resets it
 * after each one and gives each test a folder of its own.
 */
#include "engine/platform/CrashReporter.h"
#include "engine/core/Error.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tilehost::engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class CrashReporterTest : public ::testing::Test {
  protected:
    // The random number keeps runs apart that share the temporary folder. The folder is only named
    // here, not created.
    CrashReporterTest()
        : folder(fs::temp_directory_path() / ("tilehost-crash-" + std::to_string(std::random_device{}())))
    {
        EngineLog::Instance().SetMainThread(std::this_thread::get_id());
    }
    ~CrashReporterTest() override
    {
        // Reset comes first, because an opened reporter keeps its pending dump in this folder.
        CrashReporter::Instance().Reset();
        fs::remove_all(folder);
    }

    // Runs the crash child in `mode`; returns the signal it died of (0 when it did not).
    int RunChild(const std::string& mode)
    {
        const std::string program = TILEHOST_BINARY_DIR "/tests/engine/platform/child/platform_crash_child";
        std::vector<std::string> args{program, mode, folder.string()};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            // ASSERT macros work only in functions that return void, so the failure is added by
            // hand.
            ADD_FAILURE() << "cannot start " << program;
            return 0;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // No signal has the number 0, so it can stand for a child that exited by itself or never
        // started.
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

    fs::path folder;
};

TEST_F(CrashReporterTest, ACrashingChildLeavesAReportWithTheCrashingFunction)
{
    struct Case {
        const char* mode;
        int signal;
        const char* function;
        const char* detail;
        const char* summary;
    };
    // An uncaught exception also ends in SIGABRT, since std::terminate aborts by default. The
    // third summary therefore gives the reason where the other two name the function, which is
    // looked for in the report's text instead.
    const Case cases[] = {
        {"null-write", SIGSEGV, "CrashByNullWrite", "signal: 11 SIGSEGV (fault address 0x0)",
         "SIGSEGV in (anonymous namespace)::CrashByNullWrite() at "},
        {"abort", SIGABRT, "CrashByAbort", "signal: 6 SIGABRT",
         "SIGABRT in (anonymous namespace)::CrashByAbort() at "},
        {"terminate", SIGABRT, "CrashByUncaughtThrow",
         "reason: std::terminate after an uncaught std::runtime_error: nobody catches this",
         "SIGABRT: std::terminate after an uncaught std::runtime_error: nobody catches this at "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Clears the report of the case before, so that exactly one is expected each time.
        fs::remove_all(folder);
        ASSERT_EQ(RunChild(c.mode), c.signal);
        // The next start: the dump becomes a report, and the report is listed.
        const auto reports = CrashReporter::Instance().Open(folder);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_THAT(reports[0].summary, HasSubstr(std::string("tilehost crash report: ") + c.summary));
        const std::string text = ReadFileText(reports[0].path);
        EXPECT_THAT(text, HasSubstr(c.detail));
        EXPECT_THAT(text, HasSubstr(c.function));
        EXPECT_THAT(text, HasSubstr("app: crash-test-app"));
        EXPECT_THAT(text, HasSubstr("version: 1.2.3"));
        EXPECT_THAT(text, HasSubstr("user: user-7"));
        EXPECT_THAT(text, HasSubstr("main"));
        // Our own pending dump is there while armed, and gone once closed; nothing else is left.
        CrashReporter::Instance().Close();
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        // Only the report may remain: the child's dump was used up by Open.
        EXPECT_EQ(names, std::vector<std::string>{reports[0].path.filename().string()});
    }
}

TEST_F(CrashReporterTest, DamagedAndLeftoverDumps)
{
    fs::create_directories(folder);
    std::ofstream(folder / "crash-1-2.dump") << "not a dump at all";
    // A truncated dump still gives what it holds.
    std::ofstream(folder / "crash-3-4.dump")
        << "tilehost crash dump 1\nsignal 11 SIGSEGV\npc 0xzz\nframes\n0x12\nnonsense\n";
    std::ofstream(folder / ".pending-999999999.dump"); // empty: a clean end or a kill
    const auto reports = CrashReporter::Instance().Open(folder);
    // Three files give two reports, as the empty pending dump is removed without one. A dump that
    // cannot be read at all still gets a report that says so.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_THAT(reports[0].summary,
                HasSubstr("damaged crash dump crash-1-2.dump (not a tilehost crash dump)"));
    EXPECT_THAT(reports[1].summary, HasSubstr("SIGSEGV"));
    // The bad pc value and the stray last line must not cost the signal or the one readable frame.
    EXPECT_THAT(ReadFileText(reports[1].path), HasSubstr("#0 0x12 ??"));
    EXPECT_FALSE(fs::exists(folder / ".pending-999999999.dump"));
    EXPECT_FALSE(fs::exists(folder / "crash-1-2.dump"));
}

TEST_F(CrashReporterTest, ErrorsAtOrAboveTheReportLevelAreRecorded)
{
    auto& reporter = CrashReporter::Instance();
    // An empty name is refused, and the reporter can still be initialised properly afterwards.
    EXPECT_THROW(reporter.Init(""), Error);
    // Without a folder, errors are kept in memory only.
    reporter.Init("app-0");
    reporter.InstallUncaughtErrorHandler();
    LogException("kept in memory");
    ASSERT_EQ(reporter.RecordedErrors().size(), 1u);
    // Clears the recorded errors and also takes the handler out again; the error logged further
    // down, before the second install, depends on that.
    reporter.Reset();
    EXPECT_TRUE(reporter.RecordedErrors().empty());

    reporter.Open(folder);
    int quits = 0;
    // Counts the quits instead of ending the test process.
    reporter.SetQuitCallback([&] { ++quits; });
    reporter.SetQuitAfterReport(false);
    reporter.SetDebugMode(true);
    reporter.Init("app-1");
    // The level is a lower bound: Error lets errors and exceptions through but not warnings, while
    // Exception, set further down, stops plain errors too.
    reporter.SetReportLevel(LogType::Error);
    LogError("before the handler"); // not yet installed
    reporter.InstallUncaughtErrorHandler();
    LogError("script error at the level");
    LogException("script exception above it", "stack of it");
    LogWarning("a warning below it");
    reporter.SetReportLevel(LogType::Exception);
    LogError("an error below the exceptions-only level");
    // Of the five messages logged since Init, one came before the handler and two were below the
    // level, which leaves two.
    ASSERT_EQ(reporter.RecordedErrors().size(), 2u);
    EXPECT_EQ(reporter.RecordedErrors()[0].message, "script error at the level");
    EXPECT_EQ(reporter.RecordedErrors()[1].stackTrace, "stack of it");
    EXPECT_EQ(quits, 0);
    // The two errors recorded so far caused no quit; with the switch on, the next one causes
    // exactly one.
    reporter.SetQuitAfterReport(true);
    LogException("one more");
    EXPECT_EQ(quits, 1);

    // The reporter is still open here: the report is already in the folder without a Close, and
    // all errors of the run share it.
    const auto reports = CollectCrashReports(folder);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0].summary, HasSubstr("tilehost error report: errors of app-1"));
    const std::string text = ReadFileText(reports[0].path);
    EXPECT_THAT(text, HasSubstr("script exception above it\nstack of it"));
    // Both messages dropped for their level contain "below" and no recorded one does, so one
    // search covers them; keep that in mind when changing the texts.
    EXPECT_THAT(text, ::testing::Not(HasSubstr("below")));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("before the handler")));
}

} // namespace
} // namespace tilehost::engine
