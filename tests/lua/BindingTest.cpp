/*
 * Checks how C++ classes bound through a Registry behave from Lua and back: members, overloads,
 * errors, inheritance and callbacks. A test typically runs a script that leaves its results in
 * globals, then reads them with Global or Eval and compares them in C++. Errors are followed both
 * ways, host exceptions into pcall and script errors into catch blocks, with Tracked::live and the
 * Lua stack height showing whether everything was unwound. BindingTest binds the demo widgets
 * first; the registration test uses the plain fixture because it registers Widget itself.
 */
#include "LuaFixture.h"
#include "Widgets.h"

#include <gmock/gmock.h>

namespace tilehost::lua {
namespace {

using test::Tracked;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class BindingTest : public LuaFixture {
  protected:
    void SetUp() override { Bind(test::BindWidgets); }
};

TEST_F(BindingTest, MembersOfAClass)
{
    // The script reads upper after the renaming, so it must give the new name's value, not one
    // kept from construction. Reading an unknown member yields nil, whereas writing one is an
    // error.
    Run(R"(
        local W = Host.Demo.Widget
        local w = W("box")
        sum = w:Add(2, 3)
        twice = w:Twice(4)
        w.name = "crate"
        name, upper = w.name, w.upper
        w.m_size = 12
        size = w.m_size
        w.m_mode = Host.Demo.Mode.Loud
        mode = w.m_mode
        W.s_made = 5
        made = W.s_made
        made2 = W.Make("m").name
        missing = w.NoSuchThing
    )");
    EXPECT_EQ(Global<int>("sum"), 5);
    EXPECT_EQ(Global<int>("twice"), 8);
    EXPECT_EQ(Global<std::string>("name"), "crate");
    EXPECT_EQ(Global<std::string>("upper"), "crate!");
    EXPECT_EQ(Global<int>("size"), 12);
    EXPECT_EQ(Global<int>("mode"), 7);
    // Read directly in C++: the script must have written the class's own static, not a copy in
    // Lua. As a static, the value outlives this test.
    EXPECT_EQ(test::Widget::s_made, 5);
    EXPECT_EQ(Global<std::string>("made2"), "m");
    EXPECT_TRUE(Eval<bool>("missing == nil"));
}

TEST_F(BindingTest, OverloadsChosenByCountAndType)
{
    struct Case {
        const char* call;
        const char* expected;
    };
    // The argument count picks the pair form; with one argument, the type decides between integer
    // and string.
    for (const Case& c : {Case{"w:Describe(3)", "int:3"}, Case{"w:Describe('x')", "string:x"},
                          Case{"w:Describe(1, 'y')", "pair:1y"}}) {
        Run("w = Host.Demo.Widget('w')");
        EXPECT_EQ(Eval<std::string>(c.call), c.expected) << c.call;
    }
    Run("w = Host.Demo.Widget('w')");
    EXPECT_EQ(ErrorOf("w:Describe(true)"), "no overload of 'Demo.Widget:Describe' takes (boolean)");
    // 1.5 fits neither one-argument form: it has no integer value, and it is not turned into a
    // string as Lua's own string functions would do.
    EXPECT_EQ(ErrorOf("w:Describe(1.5)"), "no overload of 'Demo.Widget:Describe' takes (number)");
}

TEST_F(BindingTest, ArgumentErrorsNameClassMemberAndArgument)
{
    Run("w = Host.Demo.Widget('w')");
    struct Case {
        const char* code;
        const char* message;
    };
    // With the dot, w.Add(1, 2) passes 1 as self, hence an error about self. 2^40 is whole but too
    // large for the parameter's type, while 2.5 is not whole, so the two fail with different
    // messages.
    for (const Case& c : {
             Case{"w:Add(1, 'two')", "bad argument #2 to 'Demo.Widget:Add' (integer expected, got string)"},
             Case{"w:Add(1)", "bad argument #2 to 'Demo.Widget:Add' (integer expected, got no value)"},
             Case{"w.Add(1, 2)", "bad self to 'Demo.Widget:Add' (Demo.Widget expected, got number)"},
             Case{"w:Add(1, 2^40)",
                  "bad argument #2 to 'Demo.Widget:Add' (integer 1099511627776 out of range"},
             Case{"w:Add(1, 2.5)",
                  "bad argument #2 to 'Demo.Widget:Add' (number has no integer representation)"},
             Case{"Host.Demo.Widget(3)", "bad argument #1 to 'Demo.Widget' (string expected, got number)"},
             Case{"w.upper = 'x'", "Demo.Widget.upper is read-only"},
             Case{"w.nope = 1", "Demo.Widget has no property 'nope'"},
             Case{"Host.Demo.Listeners():Add(5)",
                  "bad argument #1 to 'Demo.Listeners:Add' (function expected, got number)"},
         }) {
        EXPECT_THAT(ErrorOf(c.code), HasSubstr(c.message)) << c.code;
    }
}

TEST_F(LuaFixture, RegistrationMistakesAreReported)
{
    struct Unbound {};
    // A base must be registered before the class that names it. The failed Bind leaves the
    // environment usable: the next one registers Widget in it.
    EXPECT_THAT(
        [&] { env.Bind([](Registry& r) { r.Class<test::FancyWidget>("Demo.Fancy").Base<test::Widget>(); }); },
        ::testing::ThrowsMessage<Error>(HasSubstr("is not registered: register")));
    // A function returning an unregistered type can be bound; the error comes only when a script
    // calls it and the result has to become a Lua value.
    env.Bind([](Registry& r) {
        r.Class<test::Widget>("Demo.Widget").Constructor<std::string>();
        r.Function("Demo.MakeUnbound", [] { return Unbound{}; });
    });
    EXPECT_THAT([&] { env.Bind([](Registry& r) { r.Class<test::Widget>("Other.Widget"); }); },
                ::testing::ThrowsMessage<Error>(HasSubstr("Demo.Widget registered again as Other.Widget")));
    EXPECT_THAT(ErrorOf("Host.Demo.MakeUnbound()"), HasSubstr("is not registered with this environment"));
    EXPECT_THAT(ErrorOf("Host.Demo.Nothing()"), HasSubstr("attempt to call a nil value (field 'Nothing')"));
}

TEST_F(BindingTest, SubclassSeesBaseMembersAndPassesAsBase)
{
    // The name is set through the base's property, and the subclass's Shine must see the change.
    // Self returns the same host object, which must compare equal to f and not arrive as a second,
    // distinct value.
    Run(R"(
        local f = Host.Demo.FancyWidget("gem")
        shine, sum = f:Shine(), f:Add(1, 1)
        f.name = "ruby"
        renamed = f:Shine()
        same = f:Self() == f
    )");
    EXPECT_EQ(Global<std::string>("shine"), "gem*");
    EXPECT_EQ(Global<int>("sum"), 2);
    EXPECT_EQ(Global<std::string>("renamed"), "ruby*");
    EXPECT_TRUE(Global<bool>("same"));
    EXPECT_THAT(ErrorOf("Host.Demo.Widget('w').Shine()"), HasSubstr("attempt to call a nil value"));
}

TEST_F(BindingTest, HostExceptionBecomesLuaErrorAfterUnwinding)
{
    // The counter is static and shared between tests, so it is cleared before this test makes its
    // objects.
    Tracked::live = 0;
    // The widget is held by a local of the chunk, so nothing refers to it once Run returns and the
    // collection below can free it; a global would keep it alive.
    Run(R"(
        local w = Host.Demo.Widget("w")
        ok, message = pcall(w.Fail, w, "gears")
    )");
    EXPECT_FALSE(Global<bool>("ok"));
    EXPECT_EQ(Global<std::string>("message"), "widget failed: gears");
    Run("collectgarbage()");
    EXPECT_EQ(Tracked::live, 0); // the local in Fail and the collected widget's member
}

TEST_F(BindingTest, LuaErrorReachesHostWithTraceback)
{
    Run("function Explode(n) error('boom ' .. n) end");
    auto explode = env.Global<Callable<void(int)>>("Explode");
    // Taken after the function is fetched; a failing call must bring the stack back to this
    // height, or repeated errors would fill it.
    const int top = lua_gettop(env.State());
    try {
        Tracked guard;
        explode(4);
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("boom 4"));
        EXPECT_THAT(e.Traceback(), HasSubstr("stack traceback"));
        EXPECT_THAT(e.Traceback(), HasSubstr("Explode"));
    }
    EXPECT_EQ(lua_gettop(env.State()), top);
}

TEST_F(BindingTest, ErrorsCrossBothWaysThroughNestedCalls)
{
    // Lua → host (Fire) → Lua listener raises → host frames unwind → Lua pcall sees the message.
    Tracked::live = 0;
    Run(R"(
        local l = Host.Demo.Listeners()
        l:Add(function(v) error("listener " .. v) end)
        ok, message = pcall(l.Fire, l, 9)
    )");
    EXPECT_FALSE(Global<bool>("ok"));
    EXPECT_THAT(Global<std::string>("message"), HasSubstr("listener 9"));
    // No collection was forced, so this is about objects in the host's frames: an error that
    // jumped over them without running destructors would leave the count above zero.
    EXPECT_EQ(Tracked::live, 0);
}

TEST_F(BindingTest, CallbacksRunOnTheCoroutineThatCalledTheHost)
{
    // The first resume fires with 1 and yields. The second fires with -1, and with no pcall inside
    // the coroutine the error ends it and comes back as false and a message from resume.
    Run(R"(
        local l = Host.Demo.Listeners()
        l:Add(function(v) inside = coroutine.running() if v < 0 then error("negative") end end)
        co = coroutine.create(function(v) l:Fire(v) coroutine.yield() l:Fire(-1) end)
        coroutine.resume(co, 1)
        same = inside == co
        ok, message = coroutine.resume(co)
    )");
    EXPECT_TRUE(Global<bool>("same"));
    EXPECT_FALSE(Global<bool>("ok"));
    EXPECT_THAT(Global<std::string>("message"), HasSubstr("negative"));
    EXPECT_THAT(Global<std::string>("message"), HasSubstr("in method 'Fire'")); // the coroutine's frames
}

TEST_F(BindingTest, CallablesFromTheSameFunctionAreEqual)
{
    // Adding f twice stores it once, so the count is 2 and Fire(1) gives 1 and -1. Remove finds f
    // by the same equality and leaves g, so Fire(2) adds only -2.
    Run(R"(
        local l = Host.Demo.Listeners()
        listeners = l
        got = {}
        local function f(v) got[#got + 1] = v end
        local function g(v) got[#got + 1] = -v end
        l:Add(f); l:Add(f); l:Add(g)
        count = l:Count()
        l:Fire(1)
        l:Remove(f)
        l:Fire(2)
        after = l:Count()
    )");
    EXPECT_EQ(Global<int>("count"), 2);
    EXPECT_EQ(Global<int>("after"), 1);
    EXPECT_EQ(Eval<std::vector<int>>("got"), (std::vector<int>{1, -1, -2}));

    Run("t = {} function t:Update() end u = {Update = t.Update}");
    // Two separate lookups must give equal callables, as equality goes by function and target and
    // not by the C++ object.
    auto a = Callable<void()>::Method(env.Global<ScriptTable>("t"), "Update");
    auto b = Callable<void()>::Method(env.Global<ScriptTable>("t"), "Update");
    auto c = Callable<void()>::Method(env.Global<ScriptTable>("u"), "Update");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c); // same function, other target
    EXPECT_EQ(a.FunctionName(), "Update");
    EXPECT_THAT(a.TargetName(), StartsWith("table: "));
    // Equal keys must hash alike, or a hash container would keep both.
    EXPECT_EQ(CallableKeyHash{}(a.Key()), CallableKeyHash{}(b.Key()));
}

TEST_F(BindingTest, FunctionFieldsRoundTripAsTheSameFunction)
{
    Run(R"(
        l = Host.Demo.Listeners()
        local function add(a, b) return a + b end
        l.m_combine = add
        same = l.m_combine == add
    )");
    EXPECT_TRUE(Global<bool>("same"));
    // The comma expression pushes l and then yields -1, its stack index. The pointer stays valid
    // after the pop because the global l still holds the object.
    auto* l = ToObject<test::Listeners>(env.State(), (lua_getglobal(env.State(), "l"), -1));
    lua_pop(env.State(), 1);
    EXPECT_DOUBLE_EQ(l->m_combine(1.5, 2), 3.5);
    l->m_combine = [](double a, double b) { return a * b; }; // host code reaches Lua as a function
    EXPECT_EQ(Eval<double>("l.m_combine(3, 4)"), 12);
    EXPECT_EQ(Eval<std::string>("type(l.m_combine)"), "function");
}

} // namespace
} // namespace tilehost::lua
