// `tilehost api` as an author reads it: the game's surface with the parameters' names, the
// overloads and their meanings, then the development server's surface as its own section.
#include "AppFixture.h"

using namespace tilehost;
using ::testing::HasSubstr;

namespace {
class ApiTest : public test::AppTest {};
} // namespace

TEST_F(ApiTest, TheListingAndTheAnnotationsShowTheGameAndTheServer)
{
    const auto listing = Tilehost({"api"});
    ASSERT_EQ(listing.exitCode, 0);
    EXPECT_THAT(listing.output,
                HasSubstr("  static Info(module: string, format: string, args: string[])  -- logs "
                          "format at the info level under module"));
    EXPECT_THAT(listing.output, HasSubstr("         Info(message: string, module: string, ...: any)  -- logs "
                                          "message at the info level under module"));
    // Callbacks show the names of their arguments, never numbered ones.
    EXPECT_THAT(listing.output, HasSubstr("AddListener(type: Engine.EventTriggerType, listener: "
                                          "fun(eventData: Engine.BaseEventData))"));
    EXPECT_THAT(listing.output, ::testing::Not(::testing::ContainsRegex("[(,] ?a[0-9]+: ")));
    const auto server = listing.output.find("-- The development server");
    ASSERT_NE(server, std::string::npos);
    EXPECT_THAT(
        listing.output.substr(server),
        HasSubstr("function Host.DevServer.Push(session: integer, route: string, msg: table) -> boolean  "
                  "-- pushes msg on route to one session"));
    EXPECT_EQ(listing.output.find("Host.DevServer"), listing.output.find("Host.DevServer", server));

    ASSERT_EQ(Tilehost({"api", "--luals", "host.lua"}).exitCode, 0);
    const std::string luals = test::ReadText(root() / "host.lua");
    EXPECT_THAT(luals,
                HasSubstr("---@param session integer\n---@param route string\n---@param msg table\n"
                          "---@return boolean\nfunction Host.DevServer.Push(session, route, msg) end\n"));
    EXPECT_THAT(luals,
                HasSubstr("--- (message: string, module: string, ...: any): logs message at the info level"));
    EXPECT_THAT(luals, HasSubstr("---@param module string\n---@param format string\n---@param args string[]\n"
                                 "---@overload fun(message: string, module: string, ...: any)\n"
                                 "function KSV_Log.Info(module, format, args) end\n"));
    // The build writes the same file beside the executable's build tree, for editors.
    EXPECT_EQ(test::ReadText(TILEHOST_BINARY_DIR "/tilehost-api.lua"), luals);
}
