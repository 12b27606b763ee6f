/*
 * Tests the two ways of holding one shared instance per type: SingletonBase, which also enters a
 * destroy callback in SingletonManager, and SingletonProvider, which leaves that registry alone.
 * Instances and registry entries outlive a single test, so the fixture empties the registry before
 * each one and the counts start from zero. Tests keep the old shared_ptr while asking for a new
 * instance, which also stops the new object from reusing the old address and comparing equal.
 */
#include "host/core/SingletonBase.h"
#include "host/core/SingletonProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using namespace tilehost::host;

namespace {

struct Alpha : SingletonBase<Alpha> {
    // Atomic because the racing test may run the constructor on any of its threads.
    inline static std::atomic<int> created{0};
    Alpha() { ++created; }
};
struct Beta : SingletonBase<Beta> {};
// Not derived from SingletonBase, so only SingletonProvider manages it.
struct Plain {
    inline static int created = 0;
    Plain() { ++created; }
};

class SingletonTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Drops whatever an earlier test in this process left registered; the exact counts below
        // depend on it.
        SingletonManager::DestroyAllSingleton();
        ASSERT_EQ(SingletonManager::Count(), 0u);
    }
};

} // namespace

TEST_F(SingletonTest, RepeatedGetInstanceReturnsOneObjectWithOneRegistryEntry)
{
    auto a = Alpha::GetInstance();
    EXPECT_EQ(a, Alpha::GetInstance());
    EXPECT_EQ(SingletonManager::Count(), 1u);
}

TEST_F(SingletonTest, DestroyThenGetInstanceCreatesAnotherAndRegistersAgain)
{
    auto first = Alpha::GetInstance();
    Alpha::Destroy();
    auto second = Alpha::GetInstance();
    EXPECT_NE(first, second);
    // Destroy drops the instance but not its registry entry, so the second creation adds another
    // one.
    EXPECT_EQ(SingletonManager::Count(), 2u);
    // Both entries run; the second Destroy of the same type is harmless.
    SingletonManager::DestroyAllSingleton();
    EXPECT_EQ(SingletonManager::Count(), 0u);
    EXPECT_NE(Alpha::GetInstance(), second);
}

TEST_F(SingletonTest, DestroyAllDropsEveryTypeAndTheRegistryHoldsOnlyTheNewEntries)
{
    auto a = Alpha::GetInstance();
    auto b = Beta::GetInstance();
    SingletonManager::DestroyAllSingleton();
    EXPECT_NE(Alpha::GetInstance(), a);
    EXPECT_NE(Beta::GetInstance(), b);
    EXPECT_EQ(SingletonManager::Count(), 2u);
}

TEST_F(SingletonTest, FailingCallbackStopsTheWalkAndKeepsTheRegistry)
{
    auto a = Alpha::GetInstance();
    // The flag sits behind a shared_ptr so that copies of the callback share it and the throw
    // happens once only.
    auto fail = std::make_shared<bool>(true); // once, so that later tests can empty the registry
    SingletonManager::RegSingleton([fail] {
        if (std::exchange(*fail, false)) throw std::runtime_error("no");
    });
    auto b = Beta::GetInstance();
    EXPECT_THROW(SingletonManager::DestroyAllSingleton(), std::runtime_error);
    // Alpha, the failing callback and Beta are all still registered. This is read before the next
    // GetInstance, which creates a new Alpha and would add an entry.
    EXPECT_EQ(SingletonManager::Count(), 3u);
    EXPECT_NE(Alpha::GetInstance(), a); // ran before the failure
    EXPECT_EQ(Beta::GetInstance(), b);  // after it: not reached
}

TEST_F(SingletonTest, RacingFirstCallsCreateExactlyOneInstance)
{
    Alpha::created = 0;
    std::atomic<bool> go{false};
    std::vector<std::shared_ptr<Alpha>> seen(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Holds the threads back until all are started, so that their first calls overlap as
            // much as possible.
            while (!go)
                std::this_thread::yield();
            seen[t] = Alpha::GetInstance();
        });
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(Alpha::created, 1);
    for (const auto& s : seen)
        EXPECT_EQ(s, seen[0]);
    EXPECT_EQ(SingletonManager::Count(), 1u);
}

TEST_F(SingletonTest, ProviderClearRecreatesWithoutTheRegistry)
{
    auto first = SingletonProvider<Plain>::Instance();
    EXPECT_EQ(first, SingletonProvider<Plain>::Instance());
    // Plain's counter is not reset between tests, so only the difference is checked.
    int before = Plain::created;
    SingletonProvider<Plain>::Clear();
    auto second = SingletonProvider<Plain>::Instance();
    EXPECT_NE(first, second);
    EXPECT_EQ(Plain::created, before + 1);
    EXPECT_EQ(SingletonManager::Count(), 0u);
}
