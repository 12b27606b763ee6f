/*
 * Checks the two texts made from the registry's record of bound members: DescribeApi's readable
 * listing and LuaLsAnnotations' stubs for the Lua language server. The tests render a text and
 * look for exact fragments in it, so spacing, order and line breaks count. SetUp has already bound
 * the engine and the demo widgets, and tests of documented members bind their own classes on top.
 * The annotations are also run as Lua in a second environment, and documentation that does not fit
 * a signature must make Bind throw.
 */
#include "LuaFixture.h"
#include "Widgets.h"

#include "lua/ApiDump.h"
#include "lua/BindEngine.h"

#include <gmock/gmock.h>

#include <functional>
#include <map>

namespace tilehost::lua {
namespace {

using ::testing::HasSubstr;

class ApiDumpTest : public LuaFixture {
  protected:
    void SetUp() override
    {
        Bind(BindEngine);
        Bind(test::BindWidgets);
    }
};

TEST_F(ApiDumpTest, ListsEveryRegistration)
{
    std::string text = DescribeApi(env.GetRegistry().Docs());
    // Each fragment ends with its line break, so nothing may follow it: a writable property has no
    // mark, an undocumented member no dash, and a callback without a result no type after it. A
    // second overload is aligned under the first without repeating the word method.
    for (const char* line : {
             "class Host.Demo.FancyWidget : Host.Demo.Widget\n",
             "  constructor Host.Demo.Widget(string) -> Demo.Widget\n",
             "  method Describe(integer) -> string\n",
             "         Describe(string) -> string\n",
             "  static Make(string) -> Demo.Widget\n",
             "  property upper: string (read-only)\n",
             "  property m_mode: Demo.Mode\n",
             "  method Add(fun(a1: integer))\n",
             "enum Host.Demo.Mode\n  Quiet = 0\n  Loud = 7\n",
             "class Host.Engine.GameObject : Host.Engine.Object\n",
             "  method AddComponent(className: string) -> Engine.Component  -- adds a component of the class "
             "(plain or "
             "namespaced name)\n",
             "  static property timeScale: number  -- how fast game time runs against real time (0 stops "
             "it)\n",
         }) {
        EXPECT_THAT(text, HasSubstr(line));
    }
}

TEST_F(ApiDumpTest, LanguageServerAnnotationsAreValidLua)
{
    std::string text = LuaLsAnnotations(env.GetRegistry().Docs());
    EXPECT_THAT(text, HasSubstr("---@class Demo.FancyWidget : Demo.Widget\n"));
    EXPECT_THAT(text, HasSubstr("---@field name string\n"));
    EXPECT_THAT(text, HasSubstr("---@overload fun(a1: string): Demo.Widget\n"));
    // Parameters without documented names become a1, a2 and so on. The colon in the stub supplies
    // self, so no @param line names it.
    EXPECT_THAT(text, HasSubstr("---@param a1 integer\n---@param a2 integer\n---@return integer\nfunction "
                                "Demo_Widget:Add(a1, a2) end\n"));
    // An overload line has no colon to supply self, so it must be written out as the first
    // parameter.
    EXPECT_THAT(text, HasSubstr("---@overload fun(self: Demo.Widget, a1: string): string\n"));
    EXPECT_THAT(text, HasSubstr("---@enum Demo.Mode\n"));
    // The file runs as plain Lua and builds the Host tables it describes.
    Environment fresh;
    // The equals sign makes Lua use the rest as the chunk's name unchanged, so a syntax error is
    // reported against annotations.
    fresh.Run(text, "=annotations");
    EXPECT_TRUE(fresh.Evaluate<bool>(
        "return type(Host.Engine.GameObject.Find) == 'function' and Host.Demo.Mode.Loud == 7"));
}

// Documented members: the parameters' real names and one line each, in both outputs, with each
// overload's own meaning; a wrong count of names is refused as it is declared.
TEST_F(ApiDumpTest, DocumentedMembersShowTheirNamesAndMeanings)
{
    struct Doc {};
    Bind([](Registry& r) {
        // Doc applies to the member declared just before it, so each Say overload gets its own
        // names and meaning. A property takes the meaning alone, and with a getter but no setter
        // level is listed as read-only.
        r.Class<Doc>("Demo.Documented")
            .Static("Say", [](const std::string&, const std::string&) {})
            .Doc("message, module", "writes message under module")
            .Static("Say", [](const std::string&, const std::string&, int) {})
            .Doc("module, format, count", "writes format under module, count times")
            .StaticProperty("level", [] { return 2; })
            .Doc("the least level written");
        r.Function("Demo.Wait", [](double) {}).Doc("seconds", "waits that long");
    });
    const std::string listing = DescribeApi(env.GetRegistry().Docs());
    EXPECT_THAT(listing,
                HasSubstr("  static Say(message: string, module: string)  -- writes message under module\n"
                          "         Say(module: string, format: string, count: integer)  -- writes format "
                          "under module, count times\n"));
    EXPECT_THAT(listing,
                HasSubstr("  static property level: integer (read-only)  -- the least level written\n"));
    EXPECT_THAT(listing, HasSubstr("function Host.Demo.Wait(seconds: number)  -- waits that long\n"));

    const std::string luals = LuaLsAnnotations(env.GetRegistry().Docs());
    EXPECT_THAT(luals, HasSubstr("---@field level integer the least level written\n"));
    // The first overload gives the @param lines and the stub. The second becomes an @overload line
    // without a description, so its meaning moves into the text above, led by its parameter list
    // to tell the two apart.
    EXPECT_THAT(luals, HasSubstr("--- writes message under module\n---\n--- (module: string, format: string, "
                                 "count: integer): writes format under module, count times\n"
                                 "---@param message string\n---@param module string\n"
                                 "---@overload fun(module: string, format: string, count: integer)\n"
                                 "function Demo_Documented.Say(message, module) end\n"));
    EXPECT_THAT(
        luals,
        HasSubstr("--- waits that long\n---@param seconds number\nfunction Host.Demo.Wait(seconds) end\n"));
    Environment fresh;
    EXPECT_NO_THROW(fresh.Run(luals, "=annotations"));

    // Two names for a single parameter: the mistake must surface in Bind, before a script or an
    // output uses the member.
    EXPECT_THROW(Bind([](Registry& r) {
                     r.Class<Doc>("Demo.Documented").Static("Odd", [](int) {}).Doc("a, b", "two");
                 }),
                 Error);
}

// A callback's arguments are named as the documentation names them, for methods and for
// properties holding a callback, nested callbacks and results left as they are; a count of names
// that does not fit the callback, or names given to a parameter that is not one, is refused.
TEST_F(ApiDumpTest, CallbackArgumentsShowTheirDocumentedNames)
{
    struct Events {
        std::function<void(int, std::string)> onPick;
    };
    using Handler = std::function<void(int, std::function<void(bool)>)>;
    using Headers = std::map<std::string, std::string>;
    Bind([](Registry& r) {
        // Names in parentheses belong to the callback's arguments, so commas inside them do not
        // part parameters: "name, listener(index, weight)" is two entries, not three. The property
        // onPick has no parameter to name, so its text starts at the parenthesis.
        r.Class<Events>("Demo.Events")
            .Method("Listen", [](Events&, const std::string&, const std::function<bool(int, double)>&) {})
            .Doc("name, listener(index, weight)", "calls listener(index, weight) on each pick")
            .Method("Serve", [](Events&, const Handler&) {})
            .Doc("handler(session, done)", "serves with handler")
            .Method("Fetch", [](Events&, const std::function<void(const Headers&, int)>&) {})
            .Doc("cb(headers, status)", "fetches")
            .Field("onPick", &Events::onPick)
            .Doc("(index, text)", "called on each pick");
    });
    const std::string listing = DescribeApi(env.GetRegistry().Docs());
    // Types come from the C++ signature and names from the text: int and double become index:
    // integer and weight: number, and the bool result still follows the parenthesis.
    EXPECT_THAT(listing,
                HasSubstr("  method Listen(name: string, listener: fun(index: integer, weight: number): "
                          "boolean)  -- calls listener(index, weight) on each pick\n"));
    // The comma in table<string, string> lies inside one argument's type, so the two names must
    // land on the map and the status, not on pieces of the map.
    EXPECT_THAT(listing,
                HasSubstr("  method Fetch(cb: fun(headers: table<string, string>, status: integer))"));
    // Only the outer callback's arguments are named; done is a callback itself and keeps the
    // generated a1.
    EXPECT_THAT(listing, HasSubstr("  method Serve(handler: fun(session: integer, done: fun(a1: boolean)))"));
    EXPECT_THAT(listing,
                HasSubstr("  property onPick: fun(index: integer, text: string)  -- called on each pick\n"));
    const std::string luals = LuaLsAnnotations(env.GetRegistry().Docs());
    EXPECT_THAT(luals, HasSubstr("---@param listener fun(index: integer, weight: number): boolean\n"));
    EXPECT_THAT(luals, HasSubstr("---@field onPick fun(index: integer, text: string) called on each pick\n"));
    Environment fresh;
    EXPECT_NO_THROW(fresh.Run(luals, "=annotations"));

    using Case = std::pair<const char*, Environment::BindFunction>;
    // Each case breaks one rule, and its text is printed if no Error comes. Handler takes two
    // arguments, so h(a) is one name short; count is a plain int with no arguments to name; the
    // third text lacks its closing parenthesis.
    for (const auto& [why, bind] : std::vector<Case>{
             {"two arguments, one name",
              [](Registry& r) {
                  r.Class<Events>("Demo.Events")
                      .Method("Two", [](Events&, const Handler&) {})
                      .Doc("h(a)", "x");
              }},
             {"not a callback",
              [](Registry& r) {
                  r.Class<Events>("Demo.Events")
                      .Method("Count", [](Events&, int) {})
                      .Doc("count(index)", "x");
              }},
             {"unclosed",
              [](Registry& r) {
                  r.Class<Events>("Demo.Events")
                      .Method("Open", [](Events&, const Handler&) {})
                      .Doc("h(a, b", "x");
              }},
             {"a property's callback of two arguments, one name",
              [](Registry& r) {
                  r.Class<Events>("Demo.Events").Field("onPick", &Events::onPick).Doc("(index)", "x");
              }},
         }) {
        EXPECT_THROW(Bind(bind), Error) << why;
    }
}

} // namespace
} // namespace tilehost::lua
