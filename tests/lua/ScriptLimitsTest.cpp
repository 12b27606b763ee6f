// What a hostile script meets: text-only loaders, a memory budget and a watchdog on run time.
#include "LuaFixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tilehost::lua {
namespace {

using ::testing::HasSubstr;

TEST_F(LuaFixture, EveryLoaderRefusesPrecompiledChunks)
{
    // The process id keeps test runs at the same time from sharing one file.
    const auto path =
        std::filesystem::temp_directory_path() / ("tilehost-bytecode-" + std::to_string(getpid()));
    // A well-formed dump from this same interpreter, so a refusal is about its being binary and
    // not about damage.
    Run("dumped = string.dump(function() return 42 end)");
    {
        // The inner block closes the stream, so the bytes are on disk before Lua opens the file.
        std::ofstream out(path, std::ios::binary);
        out << Global<std::string>("dumped");
    }
    env.SetGlobal<std::string>("path", path.string());
    // A bit-flipped dump used to reach the interpreter unverified; none gets that far now.
    EXPECT_THAT(Eval<std::string>("select(2, load(dumped))"), HasSubstr("attempt to load a binary chunk"));
    // `load` returns nil and a message on failure, and `select(2, ...)` picks the message. Asking
    // for binary mode outright does not help the script.
    EXPECT_THAT(Eval<std::string>("select(2, load(dumped, 'x', 'b'))"), HasSubstr("binary chunk"));
    EXPECT_THAT(Eval<std::string>("select(2, loadfile(path, 'bt'))"), HasSubstr("binary chunk"));
    EXPECT_THAT(ErrorOf("dofile(path)"), HasSubstr("binary chunk"));
    // Text still loads every way, with and without an environment of its own.
    EXPECT_EQ(Eval<int>("load('return 6 * 7')()"), 42);
    EXPECT_EQ(Eval<int>("load('return x', 'c', 't', {x = 5})()"), 5);
    // `load` calls its argument for pieces until one is nil: the coroutine yields the text once,
    // then finishes without a value.
    EXPECT_EQ(Eval<int>("load(coroutine.wrap(function() coroutine.yield('return 1') end))()"), 1);
    {
        std::ofstream out(path, std::ios::trunc);
        out << "return math.pi > 3";
    }
    EXPECT_TRUE(Eval<bool>("loadfile(path)() and dofile(path)"));
    std::filesystem::remove(path);
}

TEST(ScriptLimitsTest, MemoryExhaustionIsAScriptErrorAndTheStateGoesOn)
{
    // The first limit is memory in bytes, here 64 MiB, and the second is run time in seconds.
    Environment env(ScriptLimits{64 * 1024 * 1024, 0});
    auto errorOf = [&](const char* code) {
        try {
            env.Run(code, "=test");
        } catch (const ScriptError& e) {
            return e.Message();
        }
        return std::string("no error");
    };
    // Three ways over the budget: a table that grows step by step, a single request for 1 GiB, and
    // a 40 MiB string that would fit but whose doubling to 80 MiB does not.
    EXPECT_THAT(errorOf("local t = {} for i = 1, 1e9 do t[i] = i end"), HasSubstr("not enough memory"));
    EXPECT_THAT(errorOf("local s = string.rep('x', 1024 * 1024 * 1024)"), HasSubstr("not enough memory"));
    EXPECT_THAT(errorOf("local s = string.rep('x', 40 * 1024 * 1024) local t = s .. s"),
                HasSubstr("not enough memory"));
    // What the failed scripts held is collected; the environment still works.
    EXPECT_EQ(env.Evaluate<int>("collectgarbage() local t = {} for i = 1, 1000 do t[i] = i end return #t"),
              1000);
    EXPECT_LT(env.MemoryInUse(), std::size_t{8} * 1024 * 1024);
}

TEST(ScriptLimitsTest, TheWatchdogEndsAnEndlessCallAndScriptsCannotCatchTheirWayOut)
{
    Environment env(ScriptLimits{0, 0.05});
    // `Stubborn` wraps the endless loop in `pcall` and starts it again, so the watchdog's error
    // must get past a script that catches errors.
    env.Run(R"(
        function Spin() while true do end end
        function Stubborn() while true do pcall(Spin) end end
        function Quick() local n = 0 for i = 1, 1000 do n = n + i end return n end
    )",
            "=test");
    for (const char* name : {"Spin", "Stubborn"}) {
        try {
            env.Global<Callable<void()>>(name)();
            ADD_FAILURE() << name << " returned";
        } catch (const ScriptError& e) {
            EXPECT_THAT(e.Message(), HasSubstr("script ran longer than 0.05 s")) << name;
        }
    }
    // Each call has its own budget.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(env.Global<Callable<int()>>("Quick")(), 500500);

    // The request is made before the call and is still pending when `Spin` starts. The message
    // tells it apart from the time limit, which would also end the loop.
    ScriptLimits::Interrupt();
    try {
        env.Global<Callable<void()>>("Spin")();
        ADD_FAILURE() << "Spin returned";
    } catch (const ScriptError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("script interrupted"));
    }
    // The request is static and not tied to one environment, so it is withdrawn before `Quick`
    // runs.
    ScriptLimits::ClearInterrupt();
    EXPECT_EQ(env.Global<Callable<int()>>("Quick")(), 500500);
}

} // namespace
} // namespace tilehost::lua
