// NetManagerCS's HTTP requests driven from Lua against a local HTTP server.
#include "engine/http/LocalServer.h"
#include "host/HostFixture.h"
#include "host/net/NetManagerCS.h"

#include <chrono>
#include <thread>

namespace tilehost::test {
namespace {

using ::testing::HasSubstr;

// Fixture that sends requests from Lua and checks them through Lua globals. A callback built by
// record(key) copies a finished response into the table seen; a test starts its requests, steps
// frames until the expected keys exist, then compares the copied fields.
class NetHttpTest : public HostFixture {
  protected:
    NetHttpTest()
    {
        WriteBootstrap();
        // count() walks seen with pairs because its keys are strings, which the # operator does
        // not count. bytes is stored as a length or nil, so a response without a body stays
        // distinct from one with an empty body, which gives 0.
        Env().Run(R"(
net = Host.NetManagerCS()
seen = {}
function count()
    local n = 0
    for _ in pairs(seen) do n = n + 1 end
    return n
end
-- Records what a script reads from a response under `key`.
function record(key)
    return function(resp)
        local bytes = resp.bytes
        seen[key] = {error = resp.error, text = resp.text, bytes = bytes and #bytes or nil,
                     n = resp.bytesDownloaded, url = resp.url, down = resp.isDown, done = resp.isDone}
    end
end
)",
                  "=setup");
    }

    // The time-out is static and would outlast the test that set it, so it goes back to 0 here for
    // the next one.
    ~NetHttpTest() override { host::NetManagerCS::s_httpTimeoutMs = 0; }

    // Steps frames until the Lua condition holds; false after a generous real-time bound.
    bool StepUntil(const std::string& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The condition is put after "return", so it has to be a Lua expression, not a statement.
        // It is tested before the first step, so one that already holds costs no frame.
        while (!Env().Evaluate<bool>("return " + condition)) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step(1, 0.02);
            // Step moves game time by 0.02 s at once; the sleep gives the local server real time
            // to answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::string Text(const std::string& expression)
    {
        return Env().Evaluate<std::string>("return " + expression);
    }

    std::string Base() { return "http://127.0.0.1:" + std::to_string(server.Port()); }

    LocalServer server;
};

TEST_F(NetHttpTest, StatusCodesGiveTheResponseProperties)
{
    struct Case {
        const char* path;
        const char* error; // "nil" for none
        const char* text;
        int bytes; // -1 for none
    };
    // 204 and 304 count as successes with an empty body, so bytes is 0 there and not nil. A
    // failure carries its status code as text in error and has no bytes.
    const Case cases[] = {
        {"/status/200", "nil", "status 200", 10},
        {"/status/204", "nil", "", 0},
        {"/status/304", "nil", "", 0},
        {"/status/404", "404", "", -1},
        {"/status/500", "500", "", -1},
        {"/status/302", "302", "", -1}, // a redirect without a target is no success
    };
    // The requests are started before a frame is stepped. With the path as key, the order in which
    // the answers arrive does not matter.
    for (const auto& c : cases)
        Env().Run("net:_HttpGetRequest('" + Base() + c.path + "', nil, record('" + c.path + "'))", "=get");
    // The 6 is the number of rows in cases; a new row needs it raised, or the checks may run
    // before the last answer is in.
    ASSERT_TRUE(StepUntil("count() == 6"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string r = "seen['" + std::string(c.path) + "']";
        EXPECT_EQ(Text("tostring(" + r + ".error)"), c.error);
        EXPECT_EQ(Text(r + ".text"), c.text);
        EXPECT_EQ(Text("tostring(" + r + ".bytes)"), c.bytes < 0 ? "nil" : std::to_string(c.bytes));
        // For 200 both bytes and n read 10, the length of "status 200"; for 404 bytes reads nil
        // while n reads 0.
        EXPECT_EQ(Text("tostring(" + r + ".n)"), std::to_string(c.bytes < 0 ? 0 : c.bytes));
        EXPECT_EQ(Text(r + ".url"), Base() + c.path);
        EXPECT_EQ(Text("tostring(" + r + ".down and " + r + ".done)"), "true");
    }
}

TEST_F(NetHttpTest, PostSendsBodyAndHeaders)
{
    // The doubled backslash reaches Lua as the escape \0, so the body is three bytes: a, NUL, b.
    // The echo gives them in hex as 610062, which shows that the NUL did not end the body early.
    Env().Run("net:_HttpPostRequest('" + Base() +
                  "/echo', 'a\\0b', {['X-Token'] = 'abc', ['Content-Type'] = 'application/octet-stream'}, "
                  "record('post'))\n"
                  "net:_HttpGetRequest('" +
                  Base() + "/bytes', {}, record('bytes'))",
              "=post");
    ASSERT_TRUE(StepUntil("seen.post ~= nil and seen.bytes ~= nil"));
    EXPECT_EQ(Text("tostring(seen.post.error)"), "nil");
    Env().Run("echo = require('rapidjson').decode(seen.post.text)\n"
              "headers = {} for _, h in ipairs(echo.headers) do headers[h[1]] = h[2] end",
              "=decode");
    EXPECT_EQ(Text("echo.method"), "POST");
    EXPECT_EQ(Text("echo.body"), "610062");
    EXPECT_EQ(Text("headers['X-Token']"), "abc");
    EXPECT_EQ(Text("headers['Content-Type']"), "application/octet-stream");
    // Every byte value survives the trip into a Lua string.
    EXPECT_EQ(Text("tostring(seen.bytes.bytes) .. ' ' .. seen.bytes.n"), "256 256");
}

TEST_F(NetHttpTest, NoResponseGives408)
{
    SilentListener silent;
    ClosedPort closed;
    host::NetManagerCS::s_httpTimeoutMs = 300;
    Env().Run("net:_HttpGetRequest('http://127.0.0.1:" + std::to_string(silent.Port()) +
                  "/', nil, record('silent'))\n"
                  "net:_HttpPostRequest('http://127.0.0.1:" +
                  std::to_string(closed.Port()) + "/', nil, nil, record('closed'))",
              "=timeout");
    ASSERT_TRUE(StepUntil("seen.silent ~= nil and seen.closed ~= nil"));
    for (const char* key : {"silent", "closed"}) {
        const std::string r = std::string("seen.") + key;
        EXPECT_EQ(Text(r + ".error"), "408") << key;
        // One comparison covers three fields: empty text, bytes nil and a count of 0 join to
        // "nil0".
        EXPECT_EQ(Text(r + ".text .. tostring(" + r + ".bytes) .. " + r + ".n"), "nil0") << key;
    }
}

TEST_F(NetHttpTest, RaisingCallbackIsLoggedAndSwallowed)
{
    // raised is set before error() is called, so the test can tell that the callback ran although
    // it does not return normally.
    Env().Run("net:_HttpGetRequest('" + Base() +
                  "/status/200', nil, function(resp) raised = true error('boom in callback') end)\n"
                  "net:_HttpGetRequest('" +
                  Base() + "/status/404', nil, record('after'))",
              "=raise");
    // The two answers may come back in either order.
    ASSERT_TRUE(StepUntil("seen.after ~= nil and raised == true"));
    bool found = false;
    for (const auto& e : log)
        if (e.type == engine::LogType::Log && e.message.starts_with("----------------------catch") &&
            e.message.find("boom in callback") != std::string::npos &&
            e.message.ends_with("------------------------------"))
            found = true;
    EXPECT_TRUE(found);
    EXPECT_FALSE(Logged("Exception"));
}

TEST_F(NetHttpTest, UnsafeInputIsRefused)
{
    EXPECT_THAT(ErrorOfRun("net:_HttpGetRequest('file:///etc/passwd', nil, record('file'))"),
                HasSubstr("http"));
    // Lua turns the escapes into a real CR and LF inside the header value. The request is refused
    // at the call itself, with an error that names the header.
    EXPECT_THAT(ErrorOfRun("net:_HttpGetRequest('" + Base() +
                           "/echo', {['X-A'] = 'v\\r\\nX-Injected: 1'}, record('inject'))"),
                HasSubstr("X-A"));
}

TEST_F(NetHttpTest, CallbackOfADisposedEnvironmentIsNotCalled)
{
    // No frame is stepped between the request and Dispose, so the answer has to be handled after
    // the callback's environment is gone.
    Env().Run("net:_HttpGetRequest('" + Base() + "/status/200', nil, record('late'))", "=late");
    host::CSLuaBridge::Dispose();
    // StepUntil evaluates its condition in the Lua environment, which has just been disposed, so
    // this loop repeats its time bound and watches the log instead.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Logged("callback skipped") && std::chrono::steady_clock::now() < end) {
        Step(1, 0.02);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(Logged("NetManagerCS._HttpGetRequest"));
}

} // namespace
} // namespace tilehost::test
