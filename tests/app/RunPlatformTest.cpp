// `tilehost run` with the demo's native side: native messages from the command line and from the
// stand-in SDK, the package version over Java, and the crash reports an earlier run left.
#include "RunProcess.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tilehost::app::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kTilehost = TILEHOST_BINARY_DIR "/src/app/tilehost";
// This folder may be absent: the Java checks below are skipped when it does not exist.
const std::string kJavaClasses = TILEHOST_BINARY_DIR "/java/tests";

// Packages the whole demo afresh for each test, and each run of a test uses the same runtime
// folder, so files put under rt before Run are there when the program starts.
class RunPlatformTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tilehost-platform-" + std::to_string(getpid()));
        fs::remove_all(dir);
        const std::string package = TILEHOST_SOURCE_DIR "/scripts/package-game " + kTilehost +
                                    " " TILEHOST_SOURCE_DIR "/games/demo " + (dir / "demo").string() +
                                    " >/dev/null 2>&1";
        // The script's output is thrown away, so its exit status is the only sign of failure;
        // ASSERT in SetUp keeps the test body from running without a package.
        ASSERT_EQ(std::system(package.c_str()), 0);
    }
    void TearDown() override { fs::remove_all(dir); }

    RunResult Run(const std::vector<std::string>& options)
    {
        std::vector<std::string> args{kTilehost,  "run",       (dir / "demo").string(),
                                      "--frames", "3",         "--fps",
                                      "0",        "--runtime", (dir / "rt").string()};
        args.insert(args.end(), options.begin(), options.end());
        return RunProgram(args);
    }

    fs::path dir;
};

// Only the first two colons separate object, method and text: "Platform:OnMessage:hi: there"
// arrives as "hi: there". A message to an object that is not there is reported and does not fail
// the run.
TEST_F(RunPlatformTest, TheDemoReceivesNativeMessagesAndShowsThePackageVersion)
{
    const RunResult run = Run({"--java-classpath", kJavaClasses, "--native-message",
                               "Platform:OnMessage:hi: there", "--native-message", "Nobody:OnMessage:x"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("native message: hi: there"));
    EXPECT_THAT(run.output, HasSubstr("no active object 'Nobody'"));
    // The checks above hold with or without Java; those below need the compiled classes.
    // GTEST_SKIP leaves the test at this point, so a new check that needs no Java belongs above
    // it.
    if (!fs::exists(kJavaClasses)) GTEST_SKIP() << "no JDK when the tests were built: no Java side to check";
    EXPECT_THAT(run.output, HasSubstr("package version 1.0.7-desktop"));
    EXPECT_THAT(run.output, HasSubstr("native message: WXShare:ok:https://example.invalid/table/1"));
}

// The class path is given but no VM can be loaded: each Java call reports its own failure, while
// native messages, which do not depend on Java, still arrive and all 3 frames run.
TEST_F(RunPlatformTest, WithoutAJavaVmTheCallsFailAndTheRunGoesOn)
{
    // JAVA_HOME names the Java to use; here one that holds no VM.
    setenv("JAVA_HOME", (dir / "no-java").c_str(), 1);
    const RunResult run =
        Run({"--java-classpath", kJavaClasses, "--native-message", "Platform:OnMessage:still here"});
    // The variable is set in the test process because the child inherits its environment. It is
    // removed before the first ASSERT, which would otherwise return early and leave it set for
    // later tests in this process.
    unsetenv("JAVA_HOME");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output,
                HasSubstr("Java VM: cannot load " + (dir / "no-java").string() + "/lib/server/libjvm.so"));
    EXPECT_THAT(run.output, HasSubstr("no package version: Java interop is not available here"));
    EXPECT_THAT(run.output, HasSubstr("sharing needs the native SDK's Java classes"));
    EXPECT_THAT(run.output, HasSubstr("native message: still here"));
    EXPECT_THAT(run.output, HasSubstr("Demo: 3 frames"));
}

// Unlike a VM that fails to load, a missing class path means the VM is not even tried, so the
// output must not mention it at all.
TEST_F(RunPlatformTest, WithoutJavaClassesTheDemoLeavesJavaAlone)
{
    const RunResult run = Run({"--native-message", "Platform:OnMessage:no Java"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("no native SDK classes given (--java-classpath)"));
    EXPECT_THAT(run.output, HasSubstr("native message: no Java"));
    EXPECT_THAT(run.output, ::testing::Not(HasSubstr("Java VM")));
}

TEST_F(RunPlatformTest, NativeMessagesFromTheScriptedInputFile)
{
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the run reads it. Here the object is given by its path, DOV/Platform, where the
    // command line tests use the bare name.
    std::ofstream(dir / "input.jsonl")
        << R"({"frame": 1, "type": "native", "object": "DOV/Platform", "method": "OnMessage", "text": "from: the file"})"
        << "\n";
    const RunResult run = Run({"--input", (dir / "input.jsonl").string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("native message: from: the file"));
}

// Without any colon there is neither method nor text, so the command line is refused with exit
// code 2.
TEST_F(RunPlatformTest, ABadNativeMessageIsRefused)
{
    const RunResult run = Run({"--native-message", "Platform-only"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.output, HasSubstr("a native message is OBJECT:METHOD:TEXT, got 'Platform-only'"));
}

TEST_F(RunPlatformTest, TheNextStartListsTheReportsAnEarlierRunLeft)
{
    fs::create_directories(dir / "rt/persistent/crashes");
    // A dump planted where Run's runtime folder keeps its crashes stands for the earlier run. The
    // next start turns it into a text report of the same base name, its signal line giving the
    // SIGSEGV in the title.
    std::ofstream(dir / "rt/persistent/crashes/crash-100-200.dump")
        << "tilehost crash dump 1\nsignal 11 SIGSEGV\nframes\nmaps\n";
    const RunResult run = Run({});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("report left by an earlier run: "));
    EXPECT_THAT(run.output, HasSubstr("crash-100-200.txt: tilehost crash report: SIGSEGV"));
    // A clean end leaves nothing of its own behind.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "rt/persistent/crashes"))
        names.push_back(e.path().filename());
    // Comparing the whole list also checks that the .dump file is gone once its .txt exists.
    EXPECT_EQ(names, std::vector<std::string>{"crash-100-200.txt"});
}

} // namespace
} // namespace tilehost::app::testing
