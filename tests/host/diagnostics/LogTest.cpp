/*
 * Tests the Log front by listening to the engine log it writes to, checking the text and severity
 * of each entry that arrives. The fixture fixes the clock and the level, so whole lines can be
 * compared exactly. Bad placeholders are reported as a logged error line, whereas an absent
 * argument list throws to the caller.
 */
#include "host/diagnostics/Log.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <thread>

using tilehost::host::KSV::Log;
namespace engine = tilehost::engine;

namespace {
class LogFront : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Makes the test's thread the log's main thread, so entries reach the listener during the
        // call and can be checked right after it.
        engine::EngineLog::Instance().SetMainThread(std::this_thread::get_id());
        m_id = engine::EngineLog::Instance().AddListener([this](const engine::LogEntry& e) { entries.push_back(e); });
        Log::logLevel = 0;
        // Fixed at 5 March 2024, 14:07:09, as tm_year counts from 1900 and tm_mon from zero. It
        // prints as "24/03/05 14:07:09", which is 17 characters.
        Log::s_clock = [] {
            std::tm t{};
            t.tm_year = 2024 - 1900;
            t.tm_mon = 2;
            t.tm_mday = 5;
            t.tm_hour = 14;
            t.tm_min = 7;
            t.tm_sec = 9;
            return t;
        };
    }
    void TearDown() override { engine::EngineLog::Instance().RemoveListener(m_id); }

    std::vector<engine::LogEntry> entries;

private:
    engine::EngineLog::ListenerId m_id = 0;
};
} // namespace

TEST_F(LogFront, StampsModuleAndMessageAndMapsLevelsToSeverities)
{
    Log::Error("boom", "Net");
    Log::Waring("slow", "Net");
    Log::Info("hi", "UI");
    Log::Debug("dbg", "UI");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].message, "24/03/05 14:07:09[Net]boom");
    EXPECT_EQ(entries[0].type, engine::LogType::Error);
    EXPECT_EQ(entries[1].type, engine::LogType::Warning);
    EXPECT_EQ(entries[2].type, engine::LogType::Log);
    EXPECT_EQ(entries[3].type, engine::LogType::Log);
}

TEST_F(LogFront, LevelFilterDropsLinesBelowIt)
{
    // Level 3 is itself let through: Waring and Error pass, Debug and Info are dropped.
    Log::logLevel = 3;
    Log::Debug("a", "M");
    Log::Info("b", "M");
    Log::Waring("c", "M");
    Log::Error("d", "M");
    ASSERT_EQ(entries.size(), 2u);
    // Skips the 17 characters of the time stamp, so the text starts at the module.
    EXPECT_EQ(entries[0].message.substr(17), "[M]c");
    EXPECT_EQ(entries[1].message.substr(17), "[M]d");
}

TEST_F(LogFront, FormattedFormsReplacePlaceholdersOrReportTheFormattingError)
{
    // An empty argument list leaves the format as it is. A width pads on the left, a negative one
    // on the right, so "7" gives "  7" for {0,3} and "7  " for {0,-3}. Doubled braces become
    // single ones.
    struct Case {
        std::string format;
        std::vector<std::string> args;
        std::string ending;
        engine::LogType type;
    } cases[] = {
        {"x={0}", {"5"}, "[M]x=5", engine::LogType::Log},
        {"x={0}", {}, "[M]x={0}", engine::LogType::Log},
        {"{1}-{0}-{1}", {"a", "b"}, "[M]b-a-b", engine::LogType::Log},
        {"[{0,3}|{0,-3}] {{x}}", {"7"}, "[M][  7|7  ] {x}", engine::LogType::Log},
    };
    for (const auto& c : cases) {
        entries.clear();
        Log::InfoFormat("M", c.format, c.args);
        ASSERT_EQ(entries.size(), 1u) << c.format;
        EXPECT_TRUE(entries[0].message.ends_with(c.ending)) << entries[0].message;
        EXPECT_EQ(entries[0].type, c.type);
    }
    entries.clear();
    // One argument has index 0 only, so {1} fails. The line then arrives as an Error although
    // InfoFormat was called.
    Log::InfoFormat("M", "x={1}", std::vector<std::string>{"5"});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, engine::LogType::Error);
    EXPECT_NE(entries[0].message.find("[M]FormatException"), std::string::npos) << entries[0].message;
}

TEST_F(LogFront, AbsentArgumentListIsTheOnlyErrorTowardsTheCaller)
{
    // nullopt means no list at all and throws, unlike the empty list above, which is allowed.
    EXPECT_THROW(Log::ErrorFormat("M", "x={0}", std::nullopt), tilehost::Error);
    // Called directly, the formatter throws on an unclosed or lone brace, an index that is no
    // number, and an empty width.
    for (const char* bad : {"{", "}", "{x}", "{0", "{0,}"})
        EXPECT_THROW(Log::FormatComposite(bad, {"1"}), tilehost::Error) << bad;
}
