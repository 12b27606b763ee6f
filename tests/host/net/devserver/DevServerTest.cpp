// The development server against an independent client (client.py) and its timers on a virtual
// clock.
#include "host/net/devserver/DevServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <sstream>

namespace tilehost::host {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Folder used by tests that name no other; its main.lua keeps the globals the tests read back,
// such as connected, disconnected and counted.
const std::filesystem::path kFixture = TILEHOST_SOURCE_DIR "/tests/host/net/devserver/fixture";

// Fixture that runs the server on the test's own thread while client.py runs as a separate
// process, read by a background task. The server makes progress only when a test polls it. The
// virtual clock now belongs to the fixture, so it keeps rising when several clients follow one
// another in a test.
class DevServerTest : public ::testing::Test {
  protected:
    DevServerOptions Options(std::filesystem::path folder = kFixture)
    {
        DevServerOptions options;
        options.folder = std::move(folder);
        options.verbose = true;
        // The callback holds a pointer to the fixture, so a server built from these options must
        // not outlive it; the tests keep their servers as locals.
        options.log = [this](const std::string& line) { log.push_back(line); };
        return options;
    }

    // Starts client.py against the server; the future holds what it printed.
    static std::future<std::string> StartClient(DevServer& server, const std::string& scenario)
    {
        // The 2>&1 merges the client's error output into what is read, so a Python traceback turns
        // up among the compared lines.
        const std::string command = std::string(TILEHOST_PYTHON " ") + TILEHOST_SOURCE_DIR +
                                    "/tests/host/net/devserver/client.py " + std::to_string(server.Port()) +
                                    " " + scenario + " 2>&1";
        // std::launch::async is needed: a deferred task would not start on its own, wait_for would
        // not report it ready, and Finish would loop for ever. The command is captured by copy
        // because the local string is gone once this function returns.
        return std::async(std::launch::async, [command] {
            std::string text;
            if (FILE* pipe = popen(command.c_str(), "r")) {
                char buffer[4096];
                // fread does not end the buffer with a NUL, so exactly n bytes are appended. A
                // count of 0, at the end of the client's output, stops the loop.
                while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
                    text.append(buffer, n);
                pclose(pipe);
            }
            return text;
        });
    }
    // Polls the server on this thread until the client has ended, the virtual clock advancing
    // `step` seconds a poll; the lines it printed.
    std::vector<std::string> Finish(DevServer& server, std::future<std::string>& output, double step = 0.01)
    {
        // The zero wait just asks whether the client has ended. Blocking on the future here would
        // hang, since the client waits for answers that come from the Poll below.
        while (output.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            server.Wait(std::chrono::milliseconds(10));
            // The clock moves by step however long Wait really took, so timers depend on the
            // number of polls: 20 polls at 0.15 pass 3 virtual seconds.
            server.Poll(now += step);
        }
        server.Poll(now += 0.01); // the close that ended the client
        std::vector<std::string> lines;
        // get() empties the future, so Finish can be called once for a given client.
        std::istringstream in(output.get());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Runs client.py against the server, polling the server meanwhile.
    std::vector<std::string> RunClient(DevServer& server, const std::string& scenario)
    {
        auto output = StartClient(server, scenario);
        return Finish(server, output);
    }

    bool Logged(const std::string& text) const
    {
        for (const auto& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> log;
    double now = 0;
};

TEST_F(DevServerTest, ServesTheProtocolToAnIndependentClient)
{
    DevServer server(Options());
    const auto lines = RunClient(server, "flow");
    // The fatal check comes first because the lines below are read by index up to 9.
    ASSERT_EQ(lines.size(), 10u) << ::testing::PrintToString(lines);
    EXPECT_THAT(lines[0],
                StartsWith(R"(frame 1 {"code":200,"sys":{"heartbeat":3,"dict":{"area.echo":7,"onTick":9},)"));
    EXPECT_THAT(lines[0], HasSubstr(R"("user":{"welcome":"test"}})"));
    EXPECT_EQ(lines[1], R"(response 1 {"got":{"a":1},"route":"area.echo"})");
    EXPECT_EQ(lines[2], "response 2 {}");                // nil reply: an empty object
    EXPECT_EQ(lines[3], "frame 3 ");                     // heartbeat answered
    EXPECT_EQ(lines[4], R"(response 300 {"code":404})"); // reassembled, no such route
    EXPECT_THAT(lines[5], StartsWith(R"(response 4 {"code":500,"error":")"));
    EXPECT_THAT(lines[5], HasSubstr("handler failed on purpose\"}")); // no traceback to the client
    EXPECT_EQ(lines[6], "response 5 0804");                           // proto both ways: 1 - 2 + 3
    EXPECT_EQ(lines[7], R"(push code 9 {"seen":5})");                 // notify: no response, a push
    EXPECT_EQ(lines[8], "frame 5 ");                                  // kick, and nothing after it
    EXPECT_EQ(lines[9], "closed 1000");
    // The counts hold because Finish polls once more after the client has ended, which lets the
    // server notice the close and run its disconnect handler.
    EXPECT_EQ(server.Env().Evaluate<std::string>("return #connected .. ' ' .. #disconnected"), "1 1");
    EXPECT_TRUE(Logged("client 1 <- DATA request 1 area.echo {\"a\":1}"));
    EXPECT_TRUE(Logged("client 1 -> HEARTBEAT"));
}

TEST_F(DevServerTest, ClosesClientsThatBreakTheProtocol)
{
    DevServer server(Options());
    // The "bad" client gets its handshake answer before it is closed, the "early" one gets nothing
    // first. Both see 1002, the WebSocket code for a protocol error, and the same server goes on
    // to take the second client.
    EXPECT_THAT(RunClient(server, "bad"), ElementsAre(StartsWith("frame 1 "), "closed 1002"));
    EXPECT_TRUE(Logged("is not sent by clients"));
    EXPECT_THAT(RunClient(server, "early"), ElementsAre("closed 1002"));
    EXPECT_TRUE(Logged("data before the handshake"));
    EXPECT_TRUE(server.Sessions().empty());
}

TEST_F(DevServerTest, ASessionFloodingTheServerNeitherFillsItsMemoryNorStarvesTheOthers)
{
    DevServerOptions options = Options();
    // Verbose mode logs the messages that pass, as the first test shows, which would be a great
    // many lines for the 20000 counted here.
    options.verbose = false;
    options.maxInboxBytesPerSession = 64 * 1024;
    DevServer server(options);
    auto flood = StartClient(server, "flood");
    // Once the flood is being handled, a second client comes and is greeted.
    for (int i = 0; i < 6000 && server.Env().Evaluate<int>("return counted") == 0; ++i) {
        server.Wait(std::chrono::milliseconds(10));
        server.Poll(now += 0.01);
    }
    ASSERT_GT(server.Env().Evaluate<int>("return counted"), 0);
    auto greet = StartClient(server, "greet");
    // Polling for the greeted client serves the flooding one too, as both are sessions of the same
    // server.
    const auto greeted = Finish(server, greet);
    ASSERT_FALSE(greeted.empty());
    EXPECT_THAT(greeted[0], StartsWith(R"(frame 1 {"code":200,)"));
    EXPECT_THAT(Finish(server, flood),
                ElementsAre(StartsWith("frame 1 "), R"(response 1 {"got":{"last":1},"route":"area.echo"})"));
    EXPECT_EQ(server.Env().Evaluate<int>("return counted"), 20000); // nothing lost, all before the echo
    EXPECT_LE(server.MostQueuedBytes(), 64u * 1024 + 256);          // one message past the bound at most
}

TEST_F(DevServerTest, TimersFollowTheCallersClock)
{
    DevServer server(Options());
    server.Env().Run(R"(
fired = {}
local s = Host.DevServer
local every = s.Every(1, function() fired[#fired + 1] = "every" end)
s.After(2.5, function() fired[#fired + 1] = "after"; s.Cancel(every) end)
s.After(0, function() fired[#fired + 1] = "now" end)
)",
                     "=timers");
    // NextTimer gives an empty optional when nothing is pending; the dereference relies on the
    // timers set above. The After(0) timer is due first, hence 0.
    EXPECT_DOUBLE_EQ(*server.NextTimer(0), 0);
    // Trace: 0.0 fires "now", 0.5 nothing, 1.0 and 2.0 one "every" apiece, 2.6 fires "after",
    // which cancels the repeating timer. So 5.0 fires nothing, although further ticks would have
    // been due by then.
    for (double t : {0.0, 0.5, 1.0, 2.0, 2.6, 5.0})
        server.Poll(t);
    EXPECT_EQ(server.Env().Evaluate<std::string>("return table.concat(fired, ' ')"), "now every every after");
    EXPECT_FALSE(server.NextTimer(5));
    EXPECT_THROW(server.Env().Run("Host.DevServer.Every(0, function() end)", "=zero"), std::exception);
}

TEST_F(DevServerTest, RefusesUnusableFolders)
{
    // The random suffix keeps test runs on the same machine from writing into one another's
    // folder.
    const auto root =
        std::filesystem::temp_directory_path() / ("devserver-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root);
    auto write = [&](const char* name, const std::string& text) { std::ofstream(root / name) << text; };
    struct Case {
        const char* json;
        const char* lua;
        const char* error;
    };
    // A nullptr means the file is not written, while "" gives an empty file. Each row breaks one
    // thing, so the expected text tells which check refused the folder: 70000, for example, is a
    // number but lies above 65535.
    const Case cases[] = {
        {nullptr, "", "server.json"},
        {"[1]", "", "JSON object"},
        {R"({"dict": {"a": 70000}})", "", "0 to 65535"},
        {R"({"protos": 3})", "", "protos"},
        {"{}", nullptr, "main.lua"},
        {"{}", "error('main failed')", "main failed"},
        {"{}", "require('..secret')", "..secret"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // Files of the previous row have to go first: the empty main.lua written for the "protos"
        // row would otherwise hide that the next row has none. Removing a file that does not exist
        // is no error.
        std::filesystem::remove(root / "server.json");
        std::filesystem::remove(root / "main.lua");
        if (c.json) write("server.json", c.json);
        if (c.lua) write("main.lua", c.lua);
        try {
            // The constructor itself has to throw; getting past it is the failure.
            DevServer server(Options(root));
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.error));
        }
    }
    std::filesystem::remove_all(root);
}

// The sample game's server: a round from the lobby to its end, the moves it refuses on the way.
TEST_F(DevServerTest, TheDemoServerPlaysARoundFromTheLobbyToItsEnd)
{
    DevServer server(Options(TILEHOST_SOURCE_DIR "/games/demo/server"));
    auto output = StartClient(server, "demo");
    // The bots' pauses pass on the virtual clock, about one a poll.
    const auto lines = Finish(server, output, 0.15);
    ASSERT_GE(lines.size(), 10u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], R"(join before login {"code":401,"error":"log in first"})");
    EXPECT_EQ(lines[2], "rooms 1000 first 1 Plum Hall 1 players 3 wind 1");
    EXPECT_EQ(lines[3], "winds [1, 2, 3, 4]");
    EXPECT_EQ(lines[4], R"(bad room {"code":400,"error":"no such room: 1001"})");
    EXPECT_EQ(lines[5], R"(join {"code":200,"players":["demo player","Bot South","Bot West","Bot North"],)"
                        R"("room":{"id":1,"name":"Plum Hall 1"},"seat":0})");
    EXPECT_EQ(lines[6], "start hand 13 wall 84");
    EXPECT_EQ(lines[7], R"(bad discard {"code":400,"error":"no such tile in hand"})");
    EXPECT_EQ(lines[8], R"(bad claim {"code":400,"error":"no claim offered"})");
    // How many lines the turns produce depends on the round, so from here on lines are searched
    // for and not read by index.
    EXPECT_THAT(lines, Contains(HasSubstr("-> pong")));
    EXPECT_THAT(lines, Contains(StartsWith("end winner 0 scores [8, ")));
    // The scores of the four seats cancel out: the winner's 8 is what the other three lose
    // together.
    EXPECT_THAT(lines, Contains(HasSubstr(" sum 0 turns ")));
    EXPECT_THAT(lines, Contains(R"(after the end {"code":400,"error":"the round is over"})"));
    EXPECT_THAT(lines, Contains(R"(leave {"code":200})"));
    EXPECT_EQ(lines.back(), R"(after leaving {"code":400,"error":"not at a table"})");
    EXPECT_THAT(lines, Not(Contains("saw another seat's tile")));

    std::vector<std::string> rounds; // the round log
    for (const auto& line : log)
        if (line.find("round {") != std::string::npos) rounds.push_back(line.substr(line.find("round {")));
    ASSERT_GE(rounds.size(), 8u);
    // The start event is compared whole, seed included, so the demo server has to begin this round
    // with the same seed on every run.
    EXPECT_EQ(rounds[0],
              R"(round {"event":"start","room":1,"seed":2623,"players":["demo player","Bot South",)"
              R"("Bot West","Bot North"],"dealer":0})");
    // The log has to agree with what the client was told above: seat 0 wins with 8.
    EXPECT_THAT(rounds.back(), StartsWith(R"(round {"event":"end","winner":0,"scores":[8,)"));
}

} // namespace
} // namespace tilehost::host
