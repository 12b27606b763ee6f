// The main thread's pins count no readers; replaced values must still never be freed under it,
// nor under another thread's pin, and must all be freed in the end.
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

class SnapshotSlotMainThread : public ::testing::Test {
  protected:
    void SetUp() override
    {
        SnapshotThreads::ClaimMainThread();
        ASSERT_TRUE(SnapshotThreads::OnMainThread()) << "another thread claimed the main place first";
        g_live = 0;
    }
};

TEST_F(SnapshotSlotMainThread, ValuePinnedByTheMainThreadOutlivesReplacementsFromOtherThreads)
{
    {
        SnapshotSlot<Counted> slot(Counted(0));
        {
            SnapshotSlot<Counted>::Pin pin(slot);
            std::thread writer([&] {
                for (int i = 1; i <= 200; ++i)
                    slot.Change([i](const Counted*) { return std::optional<Counted>(Counted(i)); });
            });
            writer.join();
            ASSERT_NE(pin.Get(), nullptr);
            EXPECT_EQ(pin.Get()->a, 0); // still the value pinned before, intact
            EXPECT_EQ(pin.Get()->b, 0);
            EXPECT_GT(g_live.load(), 1); // the replaced values wait for the main thread
        }
        // The main thread's last pin out frees what was replaced meanwhile.
        EXPECT_EQ(g_live.load(), 1);
        SnapshotSlot<Counted>::Pin pin(slot);
        EXPECT_EQ(pin.Get()->a, 200);
    }
    EXPECT_EQ(g_live.load(), 0);
}

TEST_F(SnapshotSlotMainThread, ReadersAndWritersOnSeveralThreadsSeeWholeValues)
{
    {
        SnapshotSlot<Counted> slot(Counted(0));
        std::atomic<bool> stop{false};
        std::atomic<int> torn{0};
        auto read = [&] {
            SnapshotSlot<Counted>::Pin pin(slot);
            const Counted* v = pin.Get();
            if (!v || v->a != v->b) ++torn;
        };
        std::vector<std::thread> threads;
        for (int w = 0; w < 3; ++w)
            threads.emplace_back([&] {
                for (int i = 0; i < 2000; ++i)
                    slot.Change([](const Counted* c) { return std::optional<Counted>(Counted(c->a + 1)); });
            });
        for (int r = 0; r < 2; ++r)
            threads.emplace_back([&] {
                while (!stop.load())
                    read();
            });
        for (int i = 0; i < 20000; ++i)
            read(); // the main thread, without counting itself in
        for (int w = 0; w < 3; ++w)
            threads[static_cast<std::size_t>(w)].join();
        stop = true;
        for (std::size_t t = 3; t < threads.size(); ++t)
            threads[t].join();
        EXPECT_EQ(torn.load(), 0);
        read(); // frees whatever the other threads left retired
        EXPECT_EQ(g_live.load(), 1);
        SnapshotSlot<Counted>::Pin pin(slot);
        EXPECT_EQ(pin.Get()->a, 6000); // no lost update among the writers
    }
    EXPECT_EQ(g_live.load(), 0);
}

} // namespace
