#include "LuaFixture.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
    const int top = lua_gettop(env.State());
    try {
        env.Global<Callable<int()>>("text")();
        FAIL() << "no error";
    } catch (const TypeError& e) {
        EXPECT_THAT(e.what(), HasSubstr("result of script callable"));
        EXPECT_THAT(e.what(), HasSubstr("integer expected, got string"));
    }
    EXPECT_FALSE(env.Global<Callable<std::optional<int>()>>("nothing")().has_value());
    EXPECT_EQ(lua_gettop(env.State()), top);
}

// The error handler differs by where the call starts: the host with no script running, a host
// function a script called, a coroutine the host resumes (as a frame-stepped task does). Each
// error still carries its traceback.
TEST_F(LuaFixture, ScriptErrorsCarryTheirTracebackFromEveryDepth)
{
    Run("function Explode(n) error('boom ' .. n) end");
    auto explode = env.Global<Callable<void(int)>>("Explode");
    std::vector<std::string> tracebacks;
    auto attempt = [&] {
        try {
            explode(1);
            ADD_FAILURE() << "no error";
        } catch (const ScriptError& e) {
            EXPECT_THAT(e.Message(), HasSubstr("boom 1"));
            tracebacks.push_back(e.Traceback());
        }
    };
    env.SetGlobal("attempt", std::function<void()>(attempt));
    const int top = lua_gettop(env.State());
    attempt();
    Run("attempt()");
    lua_State* L = env.State();
    lua_State* co = lua_newthread(L);
    lua_getglobal(co, "attempt");
    int results = 0;
    EXPECT_EQ(lua_resume(co, L, 0, &results), LUA_OK);
    lua_pop(L, 1);
    attempt(); // the host's handler is still in place
    ASSERT_EQ(tracebacks.size(), 4u);
    for (const auto& t : tracebacks) {
        EXPECT_THAT(t, HasSubstr("stack traceback"));
        EXPECT_THAT(t, HasSubstr("Explode"));
    }
    EXPECT_THAT(tracebacks[1], HasSubstr("attempt"));
    EXPECT_EQ(lua_gettop(env.State()), top);
}

TEST_F(LuaFixture, MovedFromCallablesAreEmptyAndTargetsStayInTheirEnvironment)
{
    Run("t = {n = 0} function t:Add(k) self.n = self.n + k end function f() end");
    auto add = Callable<void(int)>::Method(env.Global<ScriptTable>("t"), "Add");
    auto moved = std::move(add);
    moved(2);
    Callable<void(int)> assigned;
    assigned = std::move(moved);
    assigned(3);
    EXPECT_EQ(Eval<int>("t.n"), 5);
    for (const auto* empty : {&add, &moved}) {
        EXPECT_FALSE(empty->IsValid());
        EXPECT_THROW((*empty)(1), StaleError);
    }

    Environment other;
    other.Run("u = {}", "=other");
    try {
        Callable<void()>(env.Global<ScriptFunction>("f"), other.Global<ScriptTable>("u"), "f");
        FAIL() << "accepted a target of another environment";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("belongs to another script environment"));
    }
}

// A callable's name is copied once and shared by its copies, which keep it after the text it came
// from and the first callable are gone, even past the environment's end; a literal name is kept as
// is wherever it lies.
TEST_F(LuaFixture, NamesOutliveTheirSourceAndCopiesShareThem)
{
    Environment doomed;
    doomed.Run("t = {} function t:Tick() end", "=doomed");
    Callable<void()> copy;
    {
        std::string name = "a name longer than any short-string buffer";
        Callable<void()> first(doomed.Global<ScriptTable>("t").Get<ScriptFunction>("Tick"),
                               doomed.Global<ScriptTable>("t"), name);
        name.assign(name.size(), 'x');
        copy = first;
        Callable<void()> third(first);
        third = copy;
        EXPECT_EQ(third.FunctionName(), "a name longer than any short-string buffer");
    }
    doomed.Dispose();
    try {
        copy();
        FAIL() << "a callable of a disposed environment ran";
    } catch (const StaleError& e) {
        EXPECT_THAT(e.what(),
                    HasSubstr("'a name longer than any short-string buffer' belongs to a disposed"));
    }

    static const char texts[] = "xOnEnable";
    for (const char* text : {texts, texts + 1}) // one of the two lies at an odd address
        EXPECT_EQ(CallableName::Static(text).View(), text);
    EXPECT_TRUE(CallableName().Empty());
    EXPECT_TRUE(CallableName(std::string_view()).Empty());
}

} // namespace
} // namespace tilehost::lua
