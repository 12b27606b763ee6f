/*
 * These tests run Lua snippets in a script environment and check the results as host values,
 * mostly through the fixture's helpers. They cover how modules are found, how long host handles to
 * tables and functions stay usable, which thread may call or release them, and who owns objects
 * handed to Lua. Many checks pair a forced garbage collection with a weak table or a live-object
 * counter, because only those show whether a reference is really gone.
 */
#include "LuaFixture.h"
#include "Widgets.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <new>
#include <thread>

namespace tilehost::lua {
namespace {

using test::Tracked;
using ::testing::HasSubstr;

TEST_F(LuaFixture, BuiltinModulesComeBeforeTheLoader)
{
    std::vector<std::string> asked;
    // The loader has three answers: source text makes a module, an exception becomes the error of
    // `require`, and nullopt means there is no such module.
    env.SetModuleLoader([&](const std::string& name) -> std::optional<std::string> {
        asked.push_back(name);
        if (name == "game.rules") return "return { answer = 42, name = ... }";
        if (name == "game.broken") throw Error("cipher key mismatch for game.broken");
        return std::nullopt;
    });
    Run(R"(
        json = require("rapidjson")
        rules = require("game.rules")
        again = require("game.rules")
    )");
    // One entry proves two things: `rapidjson` was never asked for here, and the second `require`
    // of `game.rules` came from the cache.
    EXPECT_EQ(asked, std::vector<std::string>{"game.rules"});
    EXPECT_EQ(Eval<int>("rules.answer"), 42);
    // `require` passes the module name to the chunk as its first argument, so `...` in the
    // loader's text is "game.rules".
    EXPECT_EQ(Eval<std::string>("rules.name"), "game.rules");
    EXPECT_TRUE(Eval<bool>("rules == again and type(json.encode) == 'function'"));
    EXPECT_THAT(ErrorOf("require('game.broken')"), HasSubstr("cipher key mismatch for game.broken"));
    EXPECT_THAT(ErrorOf("require('game.absent')"), HasSubstr("no module 'game.absent' from the host loader"));
    // Nothing comes from the file system or native libraries.
    EXPECT_TRUE(Eval<bool>("#package.searchers == 2 and package.loadlib == nil"));
}

TEST_F(LuaFixture, ModuleBytesMustBeText)
{
    // The escape byte followed by "Lua" is the mark that tells a precompiled chunk from source
    // text.
    env.SetModuleLoader(
        [](const std::string&) -> std::optional<std::string> { return std::string("\x1bLua\x54", 5); });
    EXPECT_THAT(ErrorOf("require('compiled')"), HasSubstr("attempt to load a binary chunk"));
    EXPECT_THROW(env.Run(std::string("\x1bLua", 4), "=bin"), ScriptError);
}

TEST_F(LuaFixture, HandlesAreInertAfterDispose)
{
    Run("t = {x = 1} function f() return 7 end");
    auto table = env.Global<ScriptTable>("t");
    auto fn = env.Global<Callable<int()>>("f");
    auto method = Callable<void()>::Method(table, "Missing");
    EXPECT_EQ(fn(), 7);
    EXPECT_EQ(table.Get<int>("x"), 1);
    EXPECT_FALSE(method.IsValid()); // a missing function gives an empty callable
    // The three handles are still in scope here, so they outlive the Lua state they point into and
    // must notice that by themselves.
    env.Dispose();
    EXPECT_FALSE(table.IsValid());
    EXPECT_FALSE(fn.IsValid());
    EXPECT_THROW(fn(), StaleError);
    EXPECT_THROW(table.Get<int>("x"), StaleError);
    EXPECT_THROW(env.Run("x = 1", "=late"), StaleError);
    try {
        fn();
    } catch (const StaleError& e) {
        EXPECT_THAT(e.what(), HasSubstr("disposed script environment"));
    }
    fn.Release(); // releasing after dispose touches nothing
    table.Release();
}

TEST_F(LuaFixture, ReferencesReleasedOnOtherThreadsWaitForTick)
{
    // A table with weak values does not keep its entry alive, so `weak[1]` survives a collection
    // only while the host holds a reference to it.
    Run("weak = setmetatable({}, {__mode = 'v'}) weak[1] = {}");
    // Held by pointer so that another thread can destroy the handle at a chosen moment.
    auto table = std::make_unique<ScriptTable>(Eval<ScriptTable>("weak[1]"));
    Run("collectgarbage()");
    EXPECT_TRUE(Eval<bool>("weak[1] ~= nil"));
    // Joining at once means the handle is certainly gone before the next collection runs.
    std::thread([&] { table.reset(); }).join();
    Run("collectgarbage()");
    EXPECT_TRUE(Eval<bool>("weak[1] ~= nil")); // queued, not yet released
    // Tick runs on the environment's own thread, where the queued reference can be given up; the
    // collection after it then clears the weak entry.
    env.Tick();
    Run("collectgarbage()");
    EXPECT_TRUE(Eval<bool>("weak[1] == nil"));
}

// What components do as they wake: read their callbacks from their tables in one go.
TEST_F(LuaFixture, FunctionsReadTogetherShareOneReferenceWhileHeld)
{
    Run(R"(
        Base = {} Base.__index = Base
        function Base:Start() return 'start' end
        Class = setmetatable({}, {__index = Base}) Class.__index = Class
        function Class:Update() end
        a = setmetatable({Awake = 1}, Class)
        b = setmetatable({}, Class)
        weak = setmetatable({Class.Update}, {__mode = 'v'})
        broken = setmetatable({}, {__index = function() error('no fields here') end})
    )");
    constexpr std::array<const char*, 3> names{"Awake", "Start", "Update"};
    std::array<ScriptFunction, 3> fa, fb;
    // Results land in the order of `names`: slot 0 is Awake, slot 1 Start and slot 2 Update.
    env.Global<ScriptTable>("a").GetFunctions(names, fa);
    env.Global<ScriptTable>("b").GetFunctions(names, fb);
    EXPECT_FALSE(fa[0].IsValid()); // a number is no function
    EXPECT_FALSE(fb[0].IsValid()); // absent
    ASSERT_TRUE(fa[1].IsValid() && fa[2].IsValid());
    EXPECT_EQ(fa[1].Ref(), fb[1].Ref()); // found through two __index levels, one reference
    EXPECT_EQ(fa[2].Ref(), fb[2].Ref());
    // The callable carries the table along as `self`, which `Base:Start` expects as its first
    // argument.
    EXPECT_EQ(Callable<std::string()>(fa[1], env.Global<ScriptTable>("a"), "Start")(), "start");

    // The last handle let go: the reference goes, and the function can be collected.
    Run("Class.Update = nil");
    // `Class.Update` was cleared first, so the shared reference is all that keeps the function
    // alive. Both arrays hold it, and both must let go before the weak entry can empty.
    fa = {};
    fb = {};
    Run("collectgarbage()");
    EXPECT_TRUE(Eval<bool>("weak[1] == nil"));

    // Let go on another thread, the reference waits for Tick; a read meanwhile takes a new one.
    env.Global<ScriptTable>("b").GetFunctions(names, fb);
    // The number is noted now because the handle that carries it is about to be cleared on another
    // thread.
    const int old = fb[1].Ref();
    std::thread([&] { fb = {}; }).join();
    env.Global<ScriptTable>("a").GetFunctions(names, fa);
    // The old reference is still queued, so its number cannot be handed out again yet and the new
    // read must show a different one.
    EXPECT_NE(fa[1].Ref(), old);
    // Releasing the queued reference must not disturb the newer one to the same function, which
    // the next call checks.
    env.Tick();
    EXPECT_EQ(Callable<std::string()>(fa[1], env.Global<ScriptTable>("a"), "Start")(), "start");

    EXPECT_THROW(
        try { env.Global<ScriptTable>("broken").GetFunctions(names, fa); } catch (const ScriptError& e) {
            // The message is checked here and the error thrown on, so that the outer EXPECT_THROW
            // still sees its type.
            EXPECT_THAT(e.Message(), HasSubstr("no fields here"));
            throw;
        },
        ScriptError);

    // Read from host code a script called: the same answers and errors, and the script's stack
    // as it was.
    env.SetGlobal("read", std::function<std::string(ScriptTable)>([&](ScriptTable t) {
                      try {
                          t.GetFunctions(names, fa);
                          return std::string(fa[1].IsValid() && !fa[0].IsValid() ? "found" : "wrong");
                      } catch (const ScriptError& e) {
                          // Handing the message back as an ordinary result lets the script side
                          // read it without a `pcall`.
                          return e.Message();
                      }
                  }));
    // `select('#', ...)` counts the values `read` returns; a count of 1 shows that no extra ones
    // came with the answer.
    EXPECT_EQ(Eval<std::string>("select('#', read(a)) .. ' ' .. read(a)"), "1 found");
    EXPECT_THAT(Eval<std::string>("read(broken)"), HasSubstr("no fields here"));
}

TEST_F(LuaFixture, CallablesRefuseCallsFromOtherThreads)
{
    Run("function f() called = true end");
    auto f = env.Global<Callable<void()>>("f");
    std::string error;
    // The error is caught inside the thread because an exception leaving a thread function ends
    // the whole process.
    std::thread([&] {
        try {
            f();
        } catch (const Error& e) {
            error = e.what();
        }
    }).join();
    EXPECT_THAT(error, HasSubstr("called off the script environment's thread"));
    EXPECT_TRUE(Eval<bool>("called == nil"));
}

TEST_F(LuaFixture, DisposeIsRefusedInsideAScriptCall)
{
    env.SetGlobal("dispose", std::function<void()>([this] { env.Dispose(); }));
    EXPECT_THAT(ErrorOf("dispose()"), HasSubstr("while a script call is running"));
    // From a coroutine the host resumes, as a frame-stepped task does: no host→script call runs,
    // yet the state must stay open under the coroutine.
    lua_State* L = env.State();
    // The new coroutine sits on the stack of `L`, which keeps it from being collected until the
    // `lua_pop` below.
    lua_State* co = lua_newthread(L);
    lua_getglobal(co, "dispose");
    int results = 0;
    EXPECT_EQ(lua_resume(co, L, 0, &results), LUA_ERRRUN);
    EXPECT_THAT(lua_tostring(co, -1), HasSubstr("while a script call is running"));
    lua_pop(L, 1);
    EXPECT_FALSE(env.IsDisposed());
}

TEST_F(LuaFixture, SharedObjectsFollowTheCollectorAndKeepOneIdentity)
{
    Bind(test::BindWidgets);
    // The counter is static and shared by the tests in this program, so it starts from zero here.
    Tracked::live = 0;
    Run(R"(
        local w = Host.Demo.Widget("w")
        same = w:Self() == w and Host.Demo.Widget.Make("a") ~= Host.Demo.Widget.Make("a")
        w = nil
        collectgarbage()
    )");
    EXPECT_TRUE(Global<bool>("same"));
    // Three widgets were made, `w` and the two from `Make`, and the collection must have destroyed
    // them all.
    EXPECT_EQ(Tracked::live, 0);
    auto kept = std::make_shared<test::Widget>("kept");
    env.SetGlobal("kept", kept);
    env.SetGlobal("again", kept);
    Run("collectgarbage()");
    EXPECT_TRUE(Eval<bool>("kept == again and kept.name == 'kept'"));
    EXPECT_EQ(kept.use_count(), 2); // ours and the one Lua value
    Run("kept, again = nil, nil collectgarbage()");
    EXPECT_EQ(kept.use_count(), 1);
}

TEST_F(LuaFixture, ABorrowedAddressReusedByAnotherClassGetsItsOwnValue)
{
    Bind(test::BindWidgets);
    // Sized and aligned for either class, so that the second object gets exactly the address of
    // the first.
    alignas(std::max_align_t) unsigned char storage[std::max(sizeof(test::Listeners), sizeof(test::Widget))];
    auto* listeners = new (storage) test::Listeners();
    env.SetGlobal("old", listeners); // borrowed: Lua keeps the value, the host frees the object
    listeners->~Listeners();
    auto* widget = new (storage) test::Widget("reused");
    env.SetGlobal("new", widget);
    // Finding the Lua value by address alone would give back `old`, which belongs to the other
    // class.
    EXPECT_TRUE(Eval<bool>("new ~= old and new.name == 'reused'"));
    // The Lua values go before the object they borrow is destroyed.
    Run("old, new = nil, nil collectgarbage()");
    widget->~Widget();
}

TEST(EnvironmentLifetime, ThousandEnvironmentsCreatedAndDisposed)
{
    Tracked::live = 0;
    std::vector<Callable<void()>> leftovers;
    for (int i = 0; i < 1000; ++i) {
        Environment env;
        env.Bind(test::BindWidgets);
        // The two literals join without a space after `end)`, which is fine in Lua because the
        // bracket already ends the statement.
        env.Run("w = Host.Demo.Widget('w') l = Host.Demo.Listeners() l:Add(function() end)"
                "local json = require('rapidjson') s = json.encode({a = {1, 2}}) function keep() end",
                "=churn");
        leftovers.push_back(env.Global<Callable<void()>>("keep"));
        // Even rounds dispose by hand and odd ones leave it to the destructor, so 500 environments
        // go each way.
        if (i % 2 == 0) env.Dispose();
    }
    EXPECT_EQ(Tracked::live, 0);
    // By now the environments themselves are destroyed, not just disposed, and the callables must
    // still throw rather than touch them.
    for (auto& c : leftovers)
        EXPECT_THROW(c(), StaleError);
}

} // namespace
} // namespace tilehost::lua
