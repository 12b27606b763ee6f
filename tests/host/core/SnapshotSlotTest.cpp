// SnapshotSlot before any thread claims the main place (tools and tests that run no host): every
// reader counts itself in and any thread frees. Replaced values must never be freed under a pin,
// every update must land, and every value must be freed in the end (counted by the value type).
// Build this target in the tsan preset to run it under ThreadSanitizer.
#include "host/core/SnapshotSlot.h"

#include "host/core/CountedValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using tilehost::host::SnapshotSlot;
using tilehost::host::SnapshotThreads;
using tilehost::host::test::Counted;
using tilehost::host::test::g_live;

namespace {

using Slot = SnapshotSlot<Counted>;

std::optional<Counted> Next(const Counted* c)
{
    return Counted(c ? c->a + 1 : 1);
}

class SnapshotSlotUnclaimed : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // CTest runs each case in its own process; a whole-binary run may have claimed it already.
        if (SnapshotThreads::Claimed()) GTEST_SKIP() << "the main place was claimed earlier in this process";
        g_live = 0;
    }
};

TEST_F(SnapshotSlotUnclaimed, APinnedValueOutlivesReplacementsAndIsFreedByTheLastReaderOut)
{
    {
        Slot slot(Counted(0));
        std::atomic<bool> pinned{false}, release{false};
        std::thread reader([&] {
            Slot::Pin pin(slot);
            pinned = true;
            while (!release.load())
                std::this_thread::yield();
            EXPECT_EQ(pin.Get()->a, 0); // intact after 100 replacements
            EXPECT_EQ(pin.Get()->b, 0);
        });
        while (!pinned.load())
            std::this_thread::yield();
        for (int i = 0; i < 100; ++i)
            slot.Change(Next);
        EXPECT_GT(g_live.load(), 1); // kept for the reader
        release = true;
        reader.join();
        EXPECT_EQ(g_live.load(), 1); // the reader freed them on its way out
        Slot::Pin pin(slot);
        EXPECT_EQ(pin.Get()->a, 100);
    }
    EXPECT_EQ(g_live.load(), 0);
}

TEST_F(SnapshotSlotUnclaimed, ReadersAndWritersOnSeveralThreadsSeeWholeValuesAndLoseNoUpdate)
{
    constexpr int kWriters = 4, kReaders = 3, kChanges = 3000;
    {
        Slot slot;
        std::atomic<bool> stop{false};
        std::atomic<int> torn{0};
        std::vector<std::thread> threads;
        for (int w = 0; w < kWriters; ++w)
            threads.emplace_back([&] {
                for (int i = 0; i < kChanges; ++i)
                    slot.Change(Next);
            });
        for (int r = 0; r < kReaders; ++r)
            threads.emplace_back([&] {
                while (!stop.load()) {
                    Slot::Pin pin(slot);
                    if (const Counted* v = pin.Get(); v && v->a != v->b) ++torn;
                }
            });
        for (int w = 0; w < kWriters; ++w)
            threads[static_cast<std::size_t>(w)].join();
        stop = true;
        for (std::size_t t = kWriters; t < threads.size(); ++t)
            threads[t].join();
        EXPECT_EQ(torn.load(), 0);
        {
            Slot::Pin pin(slot);
            ASSERT_NE(pin.Get(), nullptr);
            EXPECT_EQ(pin.Get()->a, kWriters * kChanges);
        }
        EXPECT_EQ(g_live.load(), 1); // every replaced value freed once the readers were out

        // A build that changes nothing installs nothing; Clear empties and frees.
        EXPECT_FALSE(slot.Change([](const Counted*) { return std::optional<Counted>(); }));
        slot.Clear();
        EXPECT_EQ(g_live.load(), 0);
        Slot::Pin pin(slot);
        EXPECT_EQ(pin.Get(), nullptr);
    }
    EXPECT_EQ(g_live.load(), 0);
}

} // namespace
