/*
 * Runs a real client connection against an in-process server over loopback and compares the events
 * that the recorders on both sides keep. The fixture builds the server, and its recorder sends
 * each message back, so a test sees its own messages return as client events. Most tests connect
 * through OpenConnection, which waits for the open event, so index 0 is the open and echoes start
 * at index 1. Events arrive while the test thread goes on, so a test waits on a recorder before it
 * reads what came.
 */
#include "TestPeers.h"

#include "engine/core/Error.h"
#include "engine/websocket/WebSocketConnection.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace tilehost::engine {
namespace {

using test::ClientRecorder;
using test::Event;
using test::ServerRecorder;
using Kind = Event::Kind;

// Each value is narrowed to one byte, so 0 to 255 pass unchanged and 256 would become 0.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// GoogleTest builds a new fixture object for each test, so server and recorder start empty and
// client counts never carry over from one test to the next.
class WebSocketConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        server = std::make_unique<WebSocketServer>(serverEvents);
        // The server takes its handler at construction and the handler needs the server to echo,
        // so this link can only be made second. No test has opened a client yet, so no message
        // finds it unset.
        serverEvents->echoThrough = server.get();
    }
    // Runs when the test body's own connections are gone but the members still exist. server is
    // declared after serverEvents and is therefore destroyed first; clearing the raw pointer here
    // keeps the recorder from holding a dead server.
    void TearDown() override { serverEvents->echoThrough = nullptr; }

    std::string Url(const std::string& path = "/") const
    {
        // The path is joined directly to the port, so it has to begin with a slash.
        return "ws://127.0.0.1:" + std::to_string(server->Port()) + path;
    }

    // A connection with a recorder, opened and past its open event.
    std::unique_ptr<WebSocketConnection> OpenConnection(std::shared_ptr<ClientRecorder>& events,
                                                        WebSocketSettings settings = {})
    {
        auto connection = std::make_unique<WebSocketConnection>(Url("/room?id=7"), settings);
        events = std::make_shared<ClientRecorder>();
        // Attached before Open, so that the open event cannot be missed.
        connection->SetHandler(events);
        connection->Open();
        // The ASSERT macros need a void function, so this one uses EXPECT. If the wait fails with
        // nothing recorded, at(0) below throws and ends the test.
        EXPECT_TRUE(events->WaitForCount(1));
        EXPECT_EQ(events->Events().at(0).kind, Kind::Open);
        return connection;
    }

    // The server's id of the nth client that connected; the client may see its open first.
    WebSocketClientId ConnectedClient(std::size_t nth)
    {
        // nth counts from 1, in the order in which the server recorded the connects.
        std::vector<WebSocketClientId> connected;
        EXPECT_TRUE(serverEvents->WaitFor([&](auto& entries) {
            // The predicate can run many times, each time over the whole list. Without the clear,
            // one client seen in two runs would count as two and satisfy nth = 2.
            connected.clear();
            for (const auto& e : entries)
                if (e.event.kind == Kind::Open) connected.push_back(e.client);
            return connected.size() >= nth;
        }));
        return connected.at(nth - 1);
    }

    std::shared_ptr<ServerRecorder> serverEvents = std::make_shared<ServerRecorder>();
    std::unique_ptr<WebSocketServer> server;
};

TEST_F(WebSocketConnectionTest, ExchangesTextAndBinaryInOrder)
{
    std::shared_ptr<ClientRecorder> events;
    auto connection = OpenConnection(events);
    EXPECT_TRUE(connection->IsOpen());
    connection->SendText("hello");
    // Zero bytes at the start and end show that the length, not a terminator, decides where the
    // payload stops.
    connection->SendBinary(Bytes({0, 1, 0xff, 0}));
    // Empty messages must come back as messages of their own; if one were swallowed, the count of
    // 6 below would never be reached.
    connection->SendText("");
    connection->SendBinary({});
    std::string big(300000, 'x'); // crosses many socket reads
    connection->SendText(big);
    // One open event plus five echoes.
    ASSERT_TRUE(events->WaitForCount(6));

    const auto got = events->Events();
    EXPECT_EQ(got[1].kind, Kind::Text);
    EXPECT_EQ(got[1].text, "hello");
    EXPECT_EQ(got[2].kind, Kind::Binary);
    EXPECT_EQ(got[2].bytes, Bytes({0, 1, 0xff, 0}));
    EXPECT_EQ(got[3].kind, Kind::Text);
    EXPECT_EQ(got[3].text, "");
    EXPECT_EQ(got[4].kind, Kind::Binary);
    EXPECT_TRUE(got[4].bytes.empty());
    EXPECT_EQ(got[5].text, big);

    const auto entries = serverEvents->Entries();
    ASSERT_GE(entries.size(), 1u);
    EXPECT_EQ(entries[0].event.kind, Kind::Open);
    // For a connect, the recorder's text is the request target, with its query intact.
    EXPECT_EQ(entries[0].event.text, "/room?id=7");
}

TEST_F(WebSocketConnectionTest, MessagesSentBeforeTheOpenLeaveAfterIt)
{
    WebSocketConnection connection(Url());
    auto events = std::make_shared<ClientRecorder>();
    connection.SetHandler(events);
    connection.SendText("early");
    connection.Open();
    // Open returns without waiting for the handshake, so this message may still be sent before the
    // connection is up. It must queue behind "early".
    connection.SendText("later");
    ASSERT_TRUE(events->WaitForCount(3));
    const auto got = events->Events();
    EXPECT_EQ(got[0].kind, Kind::Open);
    EXPECT_EQ(got[1].text, "early");
    EXPECT_EQ(got[2].text, "later");
}

TEST_F(WebSocketConnectionTest, ClientCloseSendsCodeAndReasonAfterQueuedMessages)
{
    std::shared_ptr<ClientRecorder> events;
    auto connection = OpenConnection(events);
    connection->SendText("last words");
    connection->Close(4001, "done here");
    connection->SendText("dropped"); // after Close: never sent
    // False as soon as Close returns, even though the closing handshake may still be running.
    EXPECT_FALSE(connection->IsOpen());

    const auto end = events->WaitForEnd();
    EXPECT_EQ(end.kind, Kind::Close);
    EXPECT_EQ(end.code, 4001); // the peer's answer: this server echoes the code alone
    EXPECT_EQ(end.text, "");
    // The client can see its end before the server's recorder has the close, so the server side
    // needs a wait of its own.
    ASSERT_TRUE(
        serverEvents->WaitFor([](auto& e) { return !e.empty() && e.back().event.kind == Kind::Close; }));
    const auto entries = serverEvents->Entries();
    // Connect, "last words" and close. A fourth entry would mean that "dropped" had been sent.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].event.text, "last words");
    EXPECT_EQ(entries[2].event.code, 4001);
    EXPECT_EQ(entries[2].event.text, "done here");

    connection->Close(); // a second close does nothing
    EXPECT_EQ(events->Events().back().kind, Kind::Close);
}

TEST_F(WebSocketConnectionTest, WaitEndedReturnsOnceTheClosingHandshakeHasEnded)
{
    WebSocketConnection never(Url());
    EXPECT_TRUE(never.WaitEnded(std::chrono::milliseconds(0))); // never opened: nothing to wait for

    std::shared_ptr<ClientRecorder> events;
    auto connection = OpenConnection(events);
    // Without arguments the code sent is WebSocketCloseCode::Normal, which the last check finds at
    // the server.
    connection->Close();
    ASSERT_TRUE(connection->WaitEnded(std::chrono::seconds(30)));
    EXPECT_EQ(events->Events().back().kind, Kind::Close); // raised before the wait returned
    connection.reset();
    ASSERT_TRUE(serverEvents->WaitFor([](auto& e) { return e.back().event.kind == Kind::Close; }));
    EXPECT_EQ(serverEvents->Entries().back().event.code, WebSocketCloseCode::Normal);
}

// Senders write on their own thread, so several at once must still leave one at a time, each
// sender's messages in its order.
TEST_F(WebSocketConnectionTest, SendersOnSeveralThreadsKeepTheirOrder)
{
    std::shared_ptr<ClientRecorder> events;
    auto connection = OpenConnection(events);
    constexpr int Threads = 4, PerThread = 300;
    std::vector<std::thread> senders;
    // t is copied because the loop changes it while threads run. Everything else is captured by
    // reference and stays alive until the joins below.
    for (int t = 0; t < Threads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                // Odd indexes go as text and even ones as binary, so the two kinds alternate and
                // the receiver can tell the expected kind from the index.
                if (i % 2)
                    connection->SendText(std::to_string(t) + ":" + std::to_string(i));
                else {
                    const std::string text = std::to_string(t) + ":" + std::to_string(i);
                    connection->SendBinary(std::vector<std::uint8_t>(text.begin(), text.end()));
                }
            }
        });
    for (auto& s : senders)
        s.join();
    // The open event plus 4 * 300 echoes, 1201 in all.
    ASSERT_TRUE(events->WaitForCount(1 + Threads * PerThread));

    // A sender not seen yet starts at 0, the value operator[] creates.
    std::map<int, int> next; // sender → the index expected next
    for (const auto& e : events->Events()) {
        if (e.kind == Kind::Open) continue;
        const std::string text = e.kind == Kind::Text ? e.text : std::string(e.bytes.begin(), e.bytes.end());
        const auto colon = text.find(':');
        ASSERT_NE(colon, std::string::npos) << text;
        // "2:17" gives sender 2 and index 17, which is odd and so must have come as text.
        const int sender = std::stoi(text.substr(0, colon)), index = std::stoi(text.substr(colon + 1));
        // Senders may interleave freely; only the order within one sender is checked. A lost,
        // repeated or swapped message breaks the sequence.
        EXPECT_EQ(index, next[sender]) << text;
        EXPECT_EQ(e.kind, index % 2 ? Kind::Text : Kind::Binary) << text;
        next[sender] = index + 1;
    }
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(next[t], PerThread);
}

TEST_F(WebSocketConnectionTest, ServerCloseAndDropEndTheConnection)
{
    struct Case {
        bool drop;
        Kind expected;
    };
    for (const Case c : {Case{false, Kind::Close}, Case{true, Kind::Error}}) {
        SCOPED_TRACE(c.drop ? "drop" : "close");
        std::shared_ptr<ClientRecorder> events;
        auto connection = OpenConnection(events);
        // Both rounds use the same server, so the second connection is its client number 2.
        const auto client = ConnectedClient(c.drop ? 2 : 1);
        if (c.drop)
            server->Drop(client);
        else
            server->Close(client, 4002, "server says bye");
        const auto end = events->WaitForEnd();
        // Close goes through a closing handshake and gives the client a Close event; Drop ends the
        // connection without one, which the client reports as a failed read.
        EXPECT_EQ(end.kind, c.expected);
        if (c.drop) {
            EXPECT_NE(end.text.find("failed while reading"), std::string::npos) << end.text;
            EXPECT_FALSE(end.error.response.has_value());
        } else {
            EXPECT_EQ(end.code, 4002);
            EXPECT_EQ(end.text, "server says bye");
        }
        EXPECT_FALSE(connection->IsOpen());
    }
}

TEST_F(WebSocketConnectionTest, ACloseReasonIsCutToWhatAFrameHolds)
{
    std::shared_ptr<ClientRecorder> events;
    auto connection = OpenConnection(events);
    std::string reason(120, 'r');
    reason += "\xc3\xa9\xc3\xa9"; // 124 bytes: the cut falls inside the second character
    connection->Close(1000, reason);
    EXPECT_EQ(events->WaitForEnd().kind, Kind::Close);
    ASSERT_TRUE(
        serverEvents->WaitFor([](auto& e) { return !e.empty() && e.back().event.kind == Kind::Close; }));
    // A reason may take 123 bytes, the 125 of a control frame less 2 for the code. That would keep
    // 120 + 2 + 1 bytes, so the half character goes too and 122 remain, still valid UTF-8.
    EXPECT_EQ(serverEvents->Entries().back().event.text, std::string(120, 'r') + "\xc3\xa9");
}

TEST_F(WebSocketConnectionTest, PingsFlowWhileOpen)
{
    WebSocketSettings settings;
    settings.pingInterval = std::chrono::milliseconds(5);
    std::shared_ptr<ClientRecorder> events;
    auto connection = OpenConnection(events, settings);
    // The server's recorder counts pings apart from its entries. The client records no event for
    // them either, which is why the echo below is event 1.
    EXPECT_TRUE(serverEvents->WaitForPings(3));
    connection->SendText("still fine");
    ASSERT_TRUE(events->WaitForCount(2));
    EXPECT_EQ(events->Events()[1].text, "still fine");
}

TEST_F(WebSocketConnectionTest, TooLargeAMessageEndsWithAnError)
{
    WebSocketSettings settings;
    settings.maxMessageSize = 1000;
    std::shared_ptr<ClientRecorder> events;
    auto connection = OpenConnection(events, settings);
    // 999 is under the limit of 1000 and its echo is delivered; 1001 is over it and must end the
    // connection without a text event.
    connection->SendText(std::string(999, 'a'));
    connection->SendText(std::string(1001, 'b'));
    const auto end = events->WaitForEnd();
    // The open, the 999-byte echo and the end.
    ASSERT_EQ(events->Events().size(), 3u);
    EXPECT_EQ(events->Events()[1].text.size(), 999u);
    // Beast answers an oversized message with a close frame of code 1009.
    EXPECT_TRUE(end.kind == Kind::Error || (end.kind == Kind::Close && end.code == 1009)) << end.text;
}

TEST_F(WebSocketConnectionTest, CloseBeforeTheOpenAbandonsTheAttempt)
{
    test::SilentListener silent; // the open would hang until the deadline
    WebSocketConnection connection("ws://127.0.0.1:" + std::to_string(silent.Port()) + "/");
    auto events = std::make_shared<ClientRecorder>();
    connection.SetHandler(events);
    connection.Open();
    connection.Close(1000, "never mind");
    const auto end = events->WaitForEnd();
    EXPECT_EQ(end.kind, Kind::Close);
    // No peer answered, so the event carries the code and reason passed to Close.
    EXPECT_EQ(end.code, 1000);
    EXPECT_EQ(end.text, "never mind");
    // The close is the sole event: no open came before it.
    EXPECT_EQ(events->Events().size(), 1u);
}

TEST_F(WebSocketConnectionTest, FailedOpensReportWhy)
{
    test::SilentListener silent;
    std::uint16_t refusedPort;
    {
        // Takes a port and frees it again at the end of the block, so that nothing listens there
        // and a connect is refused.
        test::SilentListener closed;
        refusedPort = closed.Port();
    }
    struct Case {
        std::string url;
        const char* expected;
    };
    // One case for each stage that can fail: the TCP connect, the wait for the upgrade answer, and
    // over wss the TLS handshake before it.
    const Case cases[] = {
        {"ws://127.0.0.1:" + std::to_string(refusedPort) + "/", "Connection refused"},
        {"ws://127.0.0.1:" + std::to_string(silent.Port()) + "/", "timed out after 200 ms"},
        {"wss://127.0.0.1:" + std::to_string(silent.Port()) + "/", "timed out after 200 ms"},
    };
    WebSocketSettings settings;
    // The expected texts above quote this value, so change them together.
    settings.handshakeTimeout = std::chrono::milliseconds(200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        WebSocketConnection connection(c.url, settings);
        auto events = std::make_shared<ClientRecorder>();
        connection.SetHandler(events);
        connection.Open();
        const auto end = events->WaitForEnd();
        EXPECT_EQ(end.kind, Kind::Error);
        EXPECT_NE(end.text.find(c.expected), std::string::npos) << end.text;
        EXPECT_NE(end.text.find(c.url), std::string::npos) << end.text;
        EXPECT_EQ(events->Events().size(), 1u);
        // None of the cases got as far as an HTTP answer.
        EXPECT_FALSE(connection.UpgradeResponse().has_value());
    }
}

TEST_F(WebSocketConnectionTest, ABadAddressOrCaFileIsRefusedAtOnce)
{
    // The constructor itself throws, so the caller learns of it without a handler or a call to
    // Open.
    EXPECT_THROW(WebSocketConnection("http://127.0.0.1/"), Error);
    WebSocketSettings settings;
    settings.caFile = "/nonexistent/ca.pem";
    EXPECT_THROW(WebSocketConnection("wss://127.0.0.1/", settings), Error);
}

TEST_F(WebSocketConnectionTest, NoEventReachesADetachedHandler)
{
    std::shared_ptr<ClientRecorder> events;
    auto connection = OpenConnection(events);
    connection->SetHandler(nullptr);
    // Counted after the detach, when the number must no longer grow.
    const auto before = events->Events().size();
    connection->SendText("echo nobody hears");
    // A new handler still gets what follows; set before the close, so that the end cannot come
    // while no handler is attached.
    auto second = std::make_shared<ClientRecorder>();
    connection->SetHandler(second);
    connection->Close();
    // Waits for the end alone, since the echo may arrive before or after the second handler is
    // attached. Once the end is here, the exchange is over and the first recorder's count is
    // final.
    second->WaitForEnd();
    EXPECT_EQ(events->Events().size(), before);
}

} // namespace
} // namespace tilehost::engine
