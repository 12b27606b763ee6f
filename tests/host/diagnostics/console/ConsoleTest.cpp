// The console's entries as data: the log listener, the limit (also a negative one), collapse,
// which entries show their stack trace, lines from other threads, and the crash-report text.
#include "ConsoleFixture.h"

#include <thread>

namespace tilehost::test {
namespace {

using engine::LogType;
using ::testing::ElementsAre;

class ConsoleTest : public ConsoleFixture {};

TEST_F(ConsoleTest, GetInstanceMakesOneConsoleUnderDOV)
{
    Console* console = Console::GetInstance();
    ASSERT_NE(console, nullptr);
    // The console sits on a child of "DOV" named "Console", and a second GetInstance returns that
    // same component.
    EXPECT_EQ(&console->GetGameObject(), &dov->GetTransform().Find("Console")->GetGameObject());
    EXPECT_EQ(Console::GetInstance(), console);
    EXPECT_FALSE(console->m_isVisible);
    // The window keeps a margin of 5 on each side of a 1280 by 720 screen, so it measures 1270 by
    // 710.
    EXPECT_EQ(console->m_windowRect, (engine::Rect{5, 5, 1280 - 10, 720 - 10}));
}

TEST_F(ConsoleTest, EverythingWrittenToTheEngineLogIsCapturedWhileEnabled)
{
    Console* console = Console::GetInstance();
    engine::LogInfo("one");
    engine::LogException("two", "at frame 3");
    // Disabling the component stops the capture, so "missed" is lost for good and does not turn up
    // after enabling it again.
    console->SetEnabled(false);
    engine::LogWarning("missed");
    console->SetEnabled(true);
    // AddLog stores an entry directly, without going through the engine log. Its type is a plain
    // number, and 2 comes out as Warning.
    Console::AddLog("three", "trace", 2, 99);
    ASSERT_THAT(Messages(), ElementsAre("one", "two", "three"));
    EXPECT_EQ(Console::s_logs[1].type, LogType::Exception);
    EXPECT_EQ(Console::s_logs[1].stackTrace, "at frame 3");
    EXPECT_EQ(Console::s_logs[2].type, LogType::Warning);
}

TEST_F(ConsoleTest, TheListKeepsTheNewestEntriesUpToMaxLogs)
{
    struct Case {
        int maxLogs;
        bool restrict;
        int added;
        std::size_t kept;
    };
    // A limit of zero or below keeps nothing. With restrictLogCount off, maxLogs is ignored, so
    // all five entries stay even though the limit is 3.
    const Case cases[] = {
        {1000, true, 1001, 1000}, // the defaults
        {3, true, 5, 3},          {0, true, 4, 0},
        {-5, true, 4, 0}, // more to remove than there is: all go, nothing breaks
        {3, false, 5, 5},
    };
    Console* console = Console::GetInstance();
    for (const Case& c : cases) {
        Console::s_logs.clear();
        Console::maxLogs = c.maxLogs;
        console->restrictLogCount = c.restrict;
        // Taken before the additions, so the check at the end of the loop sees any line the trim
        // itself writes. Such a line would be captured as a new entry while the list is being cut.
        const std::size_t logged = log.size();
        for (int i = 0; i < c.added; ++i)
            Console::AddLog("m" + std::to_string(i), "", 3, 0);
        ASSERT_EQ(Console::s_logs.size(), c.kept) << "maxLogs " << c.maxLogs;
        if (c.kept > 0) {
            // The oldest entries go first: with a limit of 3 and m0 to m4 added, the list runs
            // from m2 to m4.
            EXPECT_EQ(Console::s_logs.back().message, "m" + std::to_string(c.added - 1));
            EXPECT_EQ(Console::s_logs.front().message,
                      "m" + std::to_string(c.added - static_cast<int>(c.kept)));
        }
        EXPECT_EQ(log.size(), logged) << "the trim wrote to the log";
    }
}

// Each message is compared only with the one right before it, so of a, a, b, a just the second "a"
// is hidden. The last one stays because "b" stands between.
TEST_F(ConsoleTest, CollapseHidesAMessageEqualToTheOneBeforeIt)
{
    Console::GetInstance();
    for (const char* m : {"a", "a", "b", "a"})
        Console::AddLog(m, "", 3, 0);
    auto texts = [](bool collapse) {
        std::vector<std::string> shown;
        // ShownLogs hands out pointers to entries, so their messages are copied here before
        // anything else is added to the list.
        for (const auto* entry : Console::ShownLogs(collapse))
            shown.push_back(entry->message);
        return shown;
    };
    EXPECT_THAT(texts(true), ElementsAre("a", "b", "a"));
    EXPECT_THAT(texts(false), ElementsAre("a", "a", "b", "a"));
}

TEST_F(ConsoleTest, ErrorsAndExceptionsShowTheirStackTrace)
{
    EXPECT_TRUE(Console::ShowsStackTrace(LogType::Error));
    EXPECT_TRUE(Console::ShowsStackTrace(LogType::Exception));
    EXPECT_FALSE(Console::ShowsStackTrace(LogType::Warning));
    EXPECT_FALSE(Console::ShowsStackTrace(LogType::Log));
    // Assert is left out on purpose of the types that show a trace; only Error and Exception do.
    EXPECT_FALSE(Console::ShowsStackTrace(LogType::Assert));
    EXPECT_EQ(Console::s_logTypeColors.at(LogType::Error), (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(Console::s_logTypeColors.at(LogType::Log), (engine::Color{1, 1, 1, 1}));
}

TEST_F(ConsoleTest, LinesFromOtherThreadsArriveInTheOrderTheyWereWritten)
{
    Console::GetInstance();
    constexpr int kThreads = 4, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                engine::LogInfo("t" + std::to_string(t) + " " + std::to_string(i));
        });
    for (auto& thread : threads)
        thread.join();
    // The writers have finished, yet nothing has arrived: lines from other threads wait until the
    // main thread runs a frame, which Step does next.
    EXPECT_TRUE(Console::s_logs.empty()) << "delivered on the main thread only";
    Step();
    ASSERT_EQ(Console::s_logs.size(), std::size_t{kThreads * kLines});
    // Holds the next line number expected from each thread. Order is checked within one thread
    // only, as lines of different threads may interleave freely.
    std::vector<int> next(kThreads, 0);
    for (const auto& entry : Console::s_logs) {
        // Reads the thread number as a single digit, so this works for at most ten threads.
        const int t = entry.message[1] - '0';
        EXPECT_EQ(entry.message, "t" + std::to_string(t) + " " + std::to_string(next[t])) << "out of order";
        ++next[t];
    }
}

TEST_F(ConsoleTest, CachedLogStringFramesTheNewestMessages)
{
    // With nothing logged the text is empty, without even the heading line.
    EXPECT_EQ(Console::CachedLogString(), "");
    Console::GetInstance();
    // The length is given because the text starts with a NUL, and without it the string would end
    // there and be empty. It counts two NULs, "boom" and one more NUL, which makes 7. The NULs at
    // both ends are gone from the report.
    Console::AddLog(std::string("\0\0boom\0", 7), "", 0, 0);
    Console::AddLog("next", "", 3, 0);
    EXPECT_EQ(Console::CachedLogString(), "#### GameUin:####\nboom\nnext\n");
    // Pushes the total to 32 lines, past the cache's limit. The size then stays at kCachedLines
    // and the newest line is at the back.
    for (int i = 0; i < 30; ++i)
        Console::AddLog("x" + std::to_string(i), "", 3, 0);
    EXPECT_EQ(Console::s_cachedLog.size(), Console::kCachedLines);
    EXPECT_EQ(Console::s_cachedLog.back(), "x29");
}

} // namespace
} // namespace tilehost::test
