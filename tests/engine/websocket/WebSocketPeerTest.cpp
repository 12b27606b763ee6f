// The client against an independent implementation: Python's websockets (and http.server).
#include "TestPeers.h"

#include "engine/websocket/WebSocketConnection.h"

#include <gtest/gtest.h>

namespace tilehost::engine {
namespace {

using test::ClientRecorder;
using test::Event;
using test::PythonPeer;
using Kind = Event::Kind;

// One Python process serves the whole suite, while each test opens a connection of its own. The
// peer prints a line when a connection closes, and each test has to read its line; one left behind
// would be taken by the next test's ReadLine.
class WebSocketPeerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { s_peer = new PythonPeer("ws"); }
    static void TearDownTestSuite()
    {
        delete s_peer;
        s_peer = nullptr;
    }

    void SetUp() override
    {
        connection =
            std::make_unique<WebSocketConnection>("ws://127.0.0.1:" + std::to_string(s_peer->Port()) + "/");
        connection->SetHandler(events);
        connection->Open();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on
        // an open connection with the open event at index 0.
        ASSERT_TRUE(events->WaitForCount(1));
        ASSERT_EQ(events->Events()[0].kind, Kind::Open);
    }

    static PythonPeer* s_peer;
    std::shared_ptr<ClientRecorder> events = std::make_shared<ClientRecorder>();
    std::unique_ptr<WebSocketConnection> connection;
};

PythonPeer* WebSocketPeerTest::s_peer = nullptr;

TEST_F(WebSocketPeerTest, EchoesTextAndBinaryAndReceivesABurst)
{
    connection->SendText("h\xc3\xa9llo");
    connection->SendBinary({0, 200, 0, 1});
    // A command to the peer, which answers with three binary messages, m0 to m2, in place of an
    // echo. With the open and two echoes that makes 6 events.
    connection->SendText("burst 3");
    ASSERT_TRUE(events->WaitForCount(6));
    const auto got = events->Events();
    EXPECT_EQ(got[1].kind, Kind::Text);
    EXPECT_EQ(got[1].text, "h\xc3\xa9llo");
    EXPECT_EQ(got[2].kind, Kind::Binary);
    EXPECT_EQ(got[2].bytes, (std::vector<std::uint8_t>{0, 200, 0, 1}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[3 + i].kind, Kind::Binary);
        const std::string expected = "m" + std::to_string(i);
        EXPECT_EQ(got[3 + i].bytes, std::vector<std::uint8_t>(expected.begin(), expected.end()));
    }
    connection->Close();
    EXPECT_EQ(events->WaitForEnd().kind, Kind::Close);
    // The line is "closed", the code and the reason, separated by spaces. The reason is empty
    // here, hence the space at the end.
    EXPECT_EQ(s_peer->ReadLine(), "closed 1000 ");
}

TEST_F(WebSocketPeerTest, ServerCloseDeliversCodeAndReason)
{
    // Also a command: the peer closes with the code 4003 and takes the rest of the text as the
    // reason.
    connection->SendText("close 4003 room closed");
    const auto end = events->WaitForEnd();
    EXPECT_EQ(end.kind, Kind::Close);
    EXPECT_EQ(end.code, 4003);
    EXPECT_EQ(end.text, "room closed");
    // rfind with position 0 matches only at the start, so this is a prefix test that leaves the
    // rest of the line open.
    EXPECT_EQ(s_peer->ReadLine().rfind("closed 4003", 0), 0u); // our answer echoes the code
}

TEST_F(WebSocketPeerTest, ClientCloseReachesThePeerWithCodeAndReason)
{
    connection->Close(4004, "leaving");
    const auto end = events->WaitForEnd();
    EXPECT_EQ(end.kind, Kind::Close);
    EXPECT_EQ(end.code, 4004); // this peer echoes code and reason
    EXPECT_EQ(end.text, "leaving");
    EXPECT_EQ(s_peer->ReadLine(), "closed 4004 leaving");
}

TEST(WebSocketRefusedUpgrade, DeliversTheStatusAndItsReason)
{
    // Declared before the connection, so the peer process outlives it.
    PythonPeer http("http");
    WebSocketConnection connection("ws://127.0.0.1:" + std::to_string(http.Port()) + "/socket");
    auto events = std::make_shared<ClientRecorder>();
    connection.SetHandler(events);
    connection.Open();
    const auto end = events->WaitForEnd();
    ASSERT_EQ(end.kind, Kind::Error);
    EXPECT_EQ(end.text, ""); // the status is the whole story
    ASSERT_TRUE(end.error.response.has_value());
    EXPECT_EQ(end.error.response->code, 404);
    EXPECT_EQ(end.error.response->reason, "Nothing Here");
    // The refusing answer can be read from the connection as well as from the error event.
    ASSERT_TRUE(connection.UpgradeResponse().has_value());
    EXPECT_EQ(connection.UpgradeResponse()->code, 404);
    // A refused upgrade raises the error alone, with no open before it and no close after it.
    EXPECT_EQ(events->Events().size(), 1u);
}

TEST(WebSocketMutePeer, AnUnansweredCloseEndsInAnErrorAtTheDeadline)
{
    PythonPeer mute("mute");
    WebSocketSettings settings;
    // This limit bounds the closing handshake too, so the unanswered close below fails after about
    // 200 ms.
    settings.handshakeTimeout = std::chrono::milliseconds(200);
    settings.pingInterval = std::chrono::milliseconds(0);
    WebSocketConnection connection("ws://127.0.0.1:" + std::to_string(mute.Port()) + "/", settings);
    auto events = std::make_shared<ClientRecorder>();
    connection.SetHandler(events);
    connection.Open();
    ASSERT_TRUE(events->WaitForCount(1));
    ASSERT_EQ(events->Events()[0].kind, Kind::Open);
    connection.Close();
    const auto end = events->WaitForEnd();
    // A close the peer never confirms ends as an Error, not as a Close event with the caller's
    // code.
    EXPECT_EQ(end.kind, Kind::Error);
    EXPECT_NE(end.text.find("failed while closing"), std::string::npos) << end.text;
}

TEST(WebSocketMutePeer, WaitEndedGivesUpAfterItsBound)
{
    PythonPeer mute("mute");
    WebSocketConnection connection("ws://127.0.0.1:" + std::to_string(mute.Port()) + "/");
    auto events = std::make_shared<ClientRecorder>();
    connection.SetHandler(events);
    connection.Open();
    ASSERT_TRUE(events->WaitForCount(1));
    connection.Close();
    // The peer never answers and the closing deadline is ten seconds away.
    EXPECT_FALSE(connection.WaitEnded(std::chrono::milliseconds(50)));
    // Running out of time in WaitEnded raises no event; the open is still the only one.
    EXPECT_EQ(events->Events().size(), 1u);
}

} // namespace
} // namespace tilehost::engine
