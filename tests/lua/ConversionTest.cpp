/*
 * Moves values between Lua and C++ in both directions and checks what arrives. One test evaluates
 * Lua expressions into C++ types and sets C++ values as Lua globals; the other makes reads that
 * must throw a TypeError and checks the reason given. Integers are tried at the edges of their
 * ranges, where an unchecked conversion would wrap.
 */
#include "LuaFixture.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <limits>
#include <map>

namespace tilehost::lua {
namespace {

using ::testing::HasSubstr;

TEST_F(LuaFixture, ValuesConvertBothWays)
{
    // Zero bytes and bytes above 127 must survive: a Lua string carries its length, so the zero in
    // the middle does not end it.
    EXPECT_EQ(Eval<Bytes>("'a\\0b\\255'"), (Bytes{'a', 0, 'b', 255}));
    env.SetGlobal("bytes", Bytes{0, 1, 2});
    EXPECT_TRUE(Eval<bool>("bytes == '\\0\\1\\2'"));
    EXPECT_EQ(Eval<std::vector<std::string>>("{'x', 'y'}"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ((Eval<std::map<std::string, int>>("{a = 1, b = 2}")),
              (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    EXPECT_FALSE(Eval<std::optional<int>>("nil").has_value());
    EXPECT_EQ(Eval<std::int64_t>("math.mininteger"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(Eval<std::uint32_t>("4294967295"), 4294967295u);
    // A float with a whole value passes as an integer; 1.5 is refused in the next test.
    EXPECT_EQ(Eval<int>("3.0"), 3);
    env.SetGlobal("big", std::numeric_limits<std::uint64_t>::max()); // beyond Lua integers: a float
    EXPECT_TRUE(Eval<bool>("math.type(big) == 'float' and big > 1.8e19"));
    env.SetGlobal("list", std::vector<bool>{true, false});
    EXPECT_TRUE(Eval<bool>("list[1] == true and list[2] == false"));
}

TEST_F(LuaFixture, BadValuesAreRefusedWithTheReason)
{
    const int top = lua_gettop(env.State());
    struct Case {
        std::function<void()> read;
        const char* message;
    };
    // Each read is a closure, so its exception is thrown inside the try below; a read that returns
    // at all is the failure. The limits in the messages come from the C++ type asked for, such as
    // 127 for int8_t.
    for (const Case& c : {
             Case{[&] { Eval<std::int8_t>("200"); }, "integer 200 out of range [-128, 127]"},
             Case{[&] { Eval<std::uint32_t>("-1"); }, "integer -1 out of range [0, 4294967295]"},
             Case{[&] { Eval<std::uint64_t>("-1"); }, "out of range"},
             Case{[&] { Eval<int>("'x'"); }, "integer expected, got string"},
             Case{[&] { Eval<int>("1.5"); }, "number has no integer representation"},
             Case{[&] { Eval<bool>("1"); }, "boolean expected, got number"},
             Case{[&] { Eval<std::vector<int>>("{1, 'x'}"); }, "element 2: integer expected, got string"},
             Case{[&] { Eval<std::map<std::string, int>>("{[1] = 2}"); }, "table key of type number"},
             Case{[&] { Eval<std::map<std::string, int>>("{a = true}"); }, "field 'a': integer expected"},
             Case{[&] { Eval<std::string>("{}"); }, "string expected, got table"},
         }) {
        try {
            c.read();
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const TypeError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
    EXPECT_EQ(lua_gettop(env.State()), top); // failed reads leave the stack as they found it
}

} // namespace
} // namespace tilehost::lua
