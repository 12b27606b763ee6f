/*
 * Checks how log entries and posted work move between threads. Entries logged on the main thread
 * reach listeners at once, while those from other threads wait for Flush; Dispatcher likewise
 * holds work until RunPending. EngineLog is a single shared instance, so tests listen through
 * Captured, which registers on construction and unregisters at the end of its scope.
 */
#include "engine/core/Log.h"
#include "engine/core/Dispatcher.h"
#include "engine/core/Error.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tilehost::engine;

namespace {
// Makes the constructing thread the main one, so build it on the thread that will call Flush. The
// listener keeps a pointer to this object, which must therefore not be copied or moved while
// registered.
struct Captured {
    std::vector<LogEntry> entries;
    EngineLog::ListenerId id;
    Captured()
    {
        EngineLog::Instance().SetMainThread(std::this_thread::get_id());
        id = EngineLog::Instance().AddListener([this](const LogEntry& e) { entries.push_back(e); });
    }
    ~Captured() { EngineLog::Instance().RemoveListener(id); }
};
} // namespace

TEST(EngineLog, MainThreadEntriesReachListenersAtOnceWithTypeAndTrace)
{
    Captured log;
    LogWarning("careful");
    LogException("boom", "at f()");
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].type, LogType::Warning);
    EXPECT_EQ(static_cast<int>(log.entries[1].type), 4);
    EXPECT_EQ(log.entries[1].stackTrace, "at f()");
}

TEST(EngineLog, OtherThreadsQueueUntilTheMainThreadFlushesInWritingOrder)
{
    Captured log;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 250; ++i)
                LogInfo(std::to_string(t) + ":" + std::to_string(i));
        });
    for (auto& w : writers)
        w.join();
    // The writers have finished by now, so an empty list means their entries are queued, not
    // merely late.
    EXPECT_TRUE(log.entries.empty());
    EngineLog::Instance().Flush();
    ASSERT_EQ(log.entries.size(), 1000u);
    // Each writer's own entries keep their order.
    std::vector<int> next(4, 0);
    for (const auto& e : log.entries) {
        // A message such as "2:17" picks counter 2 by its first digit and must carry that writer's
        // next number, 17. This parsing needs writer numbers of one digit.
        int t = e.message[0] - '0';
        EXPECT_EQ(e.message.substr(2), std::to_string(next[t]++));
    }
}

TEST(EngineLog, ListenerThatLogsAndListenerThatThrowsDoNotBreakDelivery)
{
    Captured log;
    auto thrower = EngineLog::Instance().AddListener([](const LogEntry&) { throw std::runtime_error("x"); });
    auto echo = EngineLog::Instance().AddListener([](const LogEntry& e) {
        if (e.message == "first") LogInfo("echo");
    });
    LogInfo("first");
    EngineLog::Instance().RemoveListener(thrower);
    EngineLog::Instance().RemoveListener(echo);
    // Only "first" and "echo" arrive: the throwing listener neither stops the others nor adds an
    // entry of its own.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[1].message, "echo");
}

TEST(StdoutLogSink, ParsesLevelsAndRejectsUnknownOnes)
{
    EXPECT_EQ(StdoutLogSink::ParseLevel("warning"), StdoutLogSink::Level::Warning);
    EXPECT_THROW(StdoutLogSink::ParseLevel("loud"), tilehost::Error);
}

TEST(Dispatcher, RunsPostedWorkOnceInOrderAndDefersWorkPostedWhileRunning)
{
    Captured log;
    Dispatcher dispatcher;
    std::vector<int> ran;
    dispatcher.Post([&] { ran.push_back(1); });
    dispatcher.Post([&] { throw std::runtime_error("bad item"); });
    dispatcher.Post([&] {
        ran.push_back(2);
        dispatcher.Post([&] { ran.push_back(3); });
    });
    // The count includes the item that threw but not the one posted during the run, which waits
    // for the next call.
    EXPECT_EQ(dispatcher.RunPending(), 3);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_TRUE(dispatcher.HasPending());
    dispatcher.RunPending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "Dispatcher: bad item");
}

TEST(Dispatcher, WorkPostedFromOtherThreadsAllRuns)
{
    Dispatcher dispatcher;
    // A plain int is enough, because the increments run on this thread inside RunPending and the
    // other threads only post them.
    int count = 0;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                dispatcher.Post([&] { ++count; });
        });
    for (auto& p : posters)
        p.join();
    dispatcher.RunPending();
    EXPECT_EQ(count, 400);
}
