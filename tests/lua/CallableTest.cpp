#include "LuaFixture.h"

#include <gmock/gmock.h>

#include <cstdint>

namespace tilehost::lua {
namespace {

using ::testing::HasSubstr;

// Every callback shape scripts hand to the host, called from C++ with its declared types.
TEST_F(LuaFixture, CallbackShapes)
{
    Run(R"(
        seen = {}
        function record(...)
            local parts = {}
            for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
            seen[#seen + 1] = table.concat(parts, ",")
        end
        function combine(a, b) return a * b + 0.5 end
        function name(c) return "Lua" .. c end
        function kind(self, c) return self.kind == c end
    )");
    env.Global<Callable<void()>>("record")();
    env.Global<Callable<void(std::int32_t, std::uint32_t, std::string, std::string)>>("record")(
        -3, 4000000000u, "route", "{}");
    env.Global<Callable<void(std::string)>>("record")("text");
    env.Global<Callable<void(double)>>("record")(0.25);
    env.Global<Callable<void(std::int32_t)>>("record")(-7);
    env.Global<Callable<void(bool)>>("record")(true);
    env.Global<Callable<void(float)>>("record")(1.5f);
    EXPECT_EQ(Eval<std::vector<std::string>>("seen"),
              (std::vector<std::string>{"", "-3,4000000000,route,{}", "text", "0.25", "-7", "true", "1.5"}));

    EXPECT_DOUBLE_EQ(env.Global<Callable<double(double, double)>>("combine")(3, 4), 12.5);
    EXPECT_EQ(env.Global<Callable<std::string(std::string)>>("name")("Component"), "LuaComponent");
    auto self = Eval<ScriptTable>("{kind = 'Hand'}");
    EXPECT_TRUE(env.Global<Callable<bool(ScriptTable, std::string)>>("kind")(self, "Hand"));
}

TEST_F(LuaFixture, ResultsAreCheckedAgainstTheSignature)
{
    Run("function text() return 'x' end function nothing() end");
    try {
        env.Global<Callable<int()>>("text")();
        FAIL() << "no error";
    } catch (const TypeError& e) {
        EXPECT_THAT(e.what(), HasSubstr("result of script callable"));
        EXPECT_THAT(e.what(), HasSubstr("integer expected, got string"));
    }
    EXPECT_FALSE(env.Global<Callable<std::optional<int>()>>("nothing")().has_value());
    EXPECT_EQ(lua_gettop(env.State()), 0);
}

} // namespace
} // namespace tilehost::lua
