// Lua functions as host callbacks: identity across the parameter forms, the disposed check, the
// payload conversion, and the untyped and variable-argument parameters beside them.
#include "lua/LuaFixture.h"
#include "lua/Registry.h"

#include "engine/core/Log.h"

#include <gmock/gmock.h>

#include <any>
#include <thread>

namespace tilehost::lua {
namespace {

using ::testing::HasSubstr;
using Json = std::shared_ptr<rapidjson::Document>;

// Keeps what scripts hand it, as host code of each form would.
struct Keeper {
    std::function<void(std::int32_t, const std::string&)> plain;
    HostCallback<void(std::int32_t, const std::string&)> identified;
    std::function<void(const Json&)> json;
    std::vector<std::any> untyped;
};

// Registers the keeper under `Host.Test.Keeper`. The setters move their callback into the matching
// member, `Keep` and `Kept` carry untyped values in and out, `Kind` returns the index of the
// variant alternative that was chosen, and `IsNull` reports how an object argument arrived.
void BindKeeper(Registry& r)
{
    r.Class<Keeper>("Test.Keeper")
        .Constructor<>()
        .Method("SetPlain",
                [](Keeper& k, std::function<void(std::int32_t, const std::string&)> f) {
                    k.plain = std::move(f);
                })
        .Method("SetIdentified",
                [](Keeper& k, HostCallback<void(std::int32_t, const std::string&)> f) {
                    k.identified = std::move(f);
                })
        .Method("SetJson", [](Keeper& k, std::function<void(const Json&)> f) { k.json = std::move(f); })
        .Field("plainField", &Keeper::plain)
        .Method("Keep", [](Keeper& k, VarArgs<std::any> args) { k.untyped = std::move(args.values); })
        .Method("Kept", [](const Keeper& k) { return k.untyped; })
        .Static("Kind", [](std::variant<bool, std::int64_t, double, std::string> v) { return v.index(); })
        .Static("IsNull", [](ObjectIdentity o) { return o.isNull; });
}

// Gives the tests a Lua global `k` and a host pointer to the same keeper, so what a script stores
// through one can be inspected through the other.
class HostCallbackTest : public LuaFixture {
  protected:
    void SetUp() override
    {
        // Binding comes first, since the snippet below already constructs a `Host.Test.Keeper`.
        Bind(BindKeeper);
        Run("k = Host.Test.Keeper() calls = {}"
            "function f(n, s) calls[#calls + 1] = s .. n end function g() end");
        keeper = Global<std::shared_ptr<Keeper>>("k");
    }
    std::shared_ptr<Keeper> keeper;
};

TEST_F(HostCallbackTest, OneFunctionHasOneIdentityWhicheverMemberTookIt)
{
    Run("k:SetIdentified(f)");
    // A copy, because the next call replaces the member it is compared with.
    const auto first = keeper->identified;
    Run("k:SetIdentified(f)");
    EXPECT_EQ(keeper->identified, first);
    EXPECT_EQ(keeper->identified.Key(), first.Key());
    Run("k:SetIdentified(g)");
    EXPECT_FALSE(keeper->identified == first);

    // A std::function holds the same adapter: its key is the one an identified parameter gets.
    Run("k:SetPlain(f)");
    // `target` gives null unless the std::function holds exactly this type, so the pointer is
    // asserted before it is read.
    const auto* held = keeper->plain.target<HostCallback<void(std::int32_t, const std::string&)>>();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(*held, first);
    // `f` appends `s .. n` to `calls`, so 7 and "x" are recorded as "x7".
    keeper->plain(7, "x");
    EXPECT_EQ(Eval<std::string>("calls[1]"), "x7");
    // And goes back to scripts as the very function.
    Run("k.plainField = f");
    EXPECT_TRUE(Eval<bool>("k.plainField == f"));

    // The same source in another environment is another function.
    Environment other;
    other.Bind(BindKeeper);
    other.Run("k = Host.Test.Keeper() function f(n, s) end k:SetIdentified(f)", "=other");
    EXPECT_FALSE(other.Global<std::shared_ptr<Keeper>>("k")->identified == first);

    // A nil argument arrives as an empty callback. Two empty callbacks do not compare equal, as
    // the last check shows, so emptiness has to be asked with `IsEmpty`.
    Run("k:SetIdentified(nil)");
    EXPECT_TRUE(keeper->identified.IsEmpty());
    EXPECT_FALSE(keeper->identified == HostCallback<void(std::int32_t, const std::string&)>());
}

TEST_F(HostCallbackTest, ACallbackOfADisposedEnvironmentIsSkippedWithAWarningNamingItsMember)
{
    std::vector<std::string> warnings;
    engine::EngineLog::Instance().SetMainThread(std::this_thread::get_id());
    auto id = engine::EngineLog::Instance().AddListener([&](const engine::LogEntry& e) {
        if (e.type == engine::LogType::Warning) warnings.push_back(e.message);
    });
    Run("k:SetPlain(f) k:SetIdentified(f)");
    // Taken while the environment is alive, to show that disposal leaves the key unchanged.
    const auto key = keeper->identified.Key();
    env.Dispose();
    EXPECT_FALSE(keeper->identified.IsAlive());
    EXPECT_EQ(keeper->identified.Key(), key); // still found in a listener list, to be dropped
    // Unlike a `Callable`, which throws StaleError once its environment is disposed, a host
    // callback returns quietly and only logs.
    EXPECT_NO_THROW(keeper->plain(1, "a"));
    EXPECT_NO_THROW(keeper->identified(1, "a"));
    // The listener writes into the local `warnings`. It is removed before the ASSERT, which would
    // leave the function early on failure and keep a listener with a dangling reference.
    engine::EngineLog::Instance().RemoveListener(id);
    ASSERT_EQ(warnings.size(), 2u);
    // The same function went to both setters, yet each warning names the one that took it, in the
    // order of the two calls above.
    EXPECT_EQ(warnings[0], "[Test.Keeper.SetPlain]: callback skipped: its script environment is gone");
    EXPECT_THAT(warnings[1], HasSubstr("[Test.Keeper.SetIdentified]"));
}

TEST_F(HostCallbackTest, AJsonPayloadThatIsNoneArrivesAsAnEmptyObject)
{
    Run("k:SetJson(function(d) got = require('rapidjson').encode(d) end)");
    // The null pointer reaches the script as an empty table, so a callback can index its payload
    // without a nil check.
    keeper->json(nullptr);
    EXPECT_EQ(Eval<std::string>("got"), "{}");
    auto doc = std::make_shared<rapidjson::Document>();
    doc->Parse(R"({"a":[1,2]})");
    keeper->json(doc);
    EXPECT_EQ(Eval<std::string>("got"), R"({"a":[1,2]})");
}

TEST_F(HostCallbackTest, UntypedAndVariableArgumentsKeepTheirScriptTypes)
{
    Run("t = {} k:Keep(true, 3, 2.5, 'text', t, nil)");
    const auto& kept = keeper->untyped;
    ASSERT_EQ(kept.size(), 6u);
    // `any_cast` by value throws when the type differs, so these lines pin the exact host type: 3
    // is held as an int64 and 2.5 as a double.
    EXPECT_EQ(std::any_cast<bool>(kept[0]), true);
    EXPECT_EQ(std::any_cast<std::int64_t>(kept[1]), 3);
    EXPECT_EQ(std::any_cast<double>(kept[2]), 2.5);
    EXPECT_EQ(std::any_cast<std::string>(kept[3]), "text");
    // The pointer form of `any_cast` gives null instead of throwing on another type.
    EXPECT_TRUE(std::any_cast<ScriptValue>(&kept[4]));
    EXPECT_FALSE(kept[5].has_value());
    // Back to scripts as they came: a table is the same table, an integer stays an integer.
    Run("back = k:Kept()");
    // Lua counts from 1, so `back[5]` is the table that was `kept[4]`.
    EXPECT_TRUE(Eval<bool>("back[5] == t and math.type(back[2]) == 'integer' and back[3] == 2.5"));
    Run("k:Keep()");
    EXPECT_TRUE(keeper->untyped.empty());

    EXPECT_EQ(Eval<int>("Host.Test.Keeper.Kind(false)"), 0);
    EXPECT_EQ(Eval<int>("Host.Test.Keeper.Kind(2.0)"), 1); // an integral float keys as an integer
    EXPECT_EQ(Eval<int>("Host.Test.Keeper.Kind(2.5)"), 2);
    // A numeric string keeps its own type: '2' picks the string alternative, index 3, and is not
    // turned into a number.
    EXPECT_EQ(Eval<int>("Host.Test.Keeper.Kind('2')"), 3);
    EXPECT_THAT(ErrorOf("Host.Test.Keeper.Kind({})"), HasSubstr("boolean|integer|number|string expected"));
    EXPECT_TRUE(Eval<bool>("Host.Test.Keeper.IsNull(nil)"));
    EXPECT_FALSE(Eval<bool>("Host.Test.Keeper.IsNull(k) or Host.Test.Keeper.IsNull({})"));
}

} // namespace
} // namespace tilehost::lua
