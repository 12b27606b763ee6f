// The flat index from instance ids to positions, against a std::map over long mixed runs of
// inserts, moves and erasures. The first run keeps few ids at a time from a large pool, so the
// table stays at its smallest, nearly half full, and the shifting back after an erasure meets runs
// that wrap around its end; the second lets the table grow.
#include "lua/InstanceIndex.h"

#include "engine/core/Error.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <random>

using tilehost::lua::InstanceIndex;

TEST(InstanceIndexTest, AgreesWithAMapThroughInsertsMovesAndErasures)
{
    for (const std::size_t most : {std::size_t{30}, std::size_t{5000}}) {
        InstanceIndex index;
        std::map<std::int64_t, std::size_t> expected;
        std::mt19937_64 random(23);
        for (std::size_t step = 0; step < 50000; ++step) {
            std::int64_t id = static_cast<std::int64_t>(1 + random() % 100000);
            auto op = random() % 4;
            if (expected.size() >= most) { // erase one that is there
                id = std::next(expected.begin(), static_cast<long>(random() % expected.size()))->first;
                op = 3;
            }
            switch (op) {
            case 0:
            case 1: {
                const auto [position, added] = index.Insert(id, step);
                const auto [it, inserted] = expected.emplace(id, step);
                ASSERT_EQ(added, inserted) << "id " << id;
                ASSERT_EQ(position, it->second) << "id " << id;
                break;
            }
            case 2:
                index.Set(id, step);
                if (auto it = expected.find(id); it != expected.end()) it->second = step;
                break;
            default:
                index.Erase(id);
                expected.erase(id);
                break;
            }
            if (step % (most < 100 ? 1 : 997) == 0) {
                ASSERT_EQ(index.Size(), expected.size());
                for (const auto& [key, position] : expected)
                    ASSERT_EQ(index.Find(key), position) << "id " << key << " at step " << step;
                ASSERT_EQ(index.Find(100001), InstanceIndex::npos);
            }
        }
        index.Clear();
        EXPECT_EQ(index.Find(1), InstanceIndex::npos);
    }
    EXPECT_THROW(InstanceIndex().Insert(0, 0), tilehost::Error);
}
