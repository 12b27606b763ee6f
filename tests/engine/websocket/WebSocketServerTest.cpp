/*
 * Tests the server's side: addressing single clients among several, stopping while echoes are
 * under way, and refusing settings it cannot use. Real client connections over loopback act as the
 * peers, and recorders on both ends show who received what. Each test builds its own server, and
 * only the stopping test sets echoThrough; in the first test the server therefore sends nothing
 * back by itself, and exact event counts hold.
 */
#include "TestPeers.h"

#include "engine/core/Error.h"
#include "engine/websocket/WebSocketConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace tilehost::engine {
namespace {

using test::ClientRecorder;
using test::Event;
using test::ServerRecorder;
using Kind = Event::Kind;

TEST(WebSocketServer, ServesManyClientsEachOnItsOwn)
{
    auto serverEvents = std::make_shared<ServerRecorder>();
    WebSocketServer server(serverEvents);
    ASSERT_NE(server.Port(), 0);
    EXPECT_FALSE(server.Secure());

    constexpr int Clients = 8;
    std::vector<std::unique_ptr<WebSocketConnection>> connections;
    std::vector<std::shared_ptr<ClientRecorder>> events;
    for (int i = 0; i < Clients; ++i) {
        connections.push_back(std::make_unique<WebSocketConnection>(
            "ws://127.0.0.1:" + std::to_string(server.Port()) + "/c" + std::to_string(i)));
        events.push_back(std::make_shared<ClientRecorder>());
        connections[i]->SetHandler(events[i]);
        connections[i]->Open();
    }
    // No client has sent anything yet, so the entries are connects alone.
    ASSERT_TRUE(serverEvents->WaitFor([](auto& e) { return e.size() == Clients; }));
    // The connects may be recorded in any order, so ids are matched to clients by the path each
    // one asked for, such as "/c3".
    std::map<std::string, WebSocketClientId> byPath;
    for (const auto& entry : serverEvents->Entries())
        byPath[entry.event.text] = entry.client;
    // A path that was lost or reported twice would leave fewer than 8 keys.
    ASSERT_EQ(byPath.size(), static_cast<std::size_t>(Clients));

    for (int i = 0; i < Clients; ++i) {
        const auto id = byPath["/c" + std::to_string(i)];
        server.SendText(id, "to " + std::to_string(i));
        server.SendBinary(id, {static_cast<std::uint8_t>(i)});
    }
    // Sent after both messages were queued for this client, so they must still reach it ahead of
    // the close.
    server.Close(byPath["/c0"], 4000, "only you");
    for (int i = 0; i < Clients; ++i) {
        SCOPED_TRACE(i);
        // Open, text and binary. Client 0 may already have its close as a fourth event, so only
        // the first three are compared.
        ASSERT_TRUE(events[i]->WaitForCount(3));
        const auto got = events[i]->Events();
        EXPECT_EQ(got[0].kind, Kind::Open);
        EXPECT_EQ(got[1].text, "to " + std::to_string(i));
        EXPECT_EQ(got[2].bytes, std::vector<std::uint8_t>{static_cast<std::uint8_t>(i)});
    }
    const auto end = events[0]->WaitForEnd();
    EXPECT_EQ(end.code, 4000);
    EXPECT_EQ(end.text, "only you");

    // The others still talk; a message for the closed client is ignored.
    server.SendText(byPath["/c0"], "too late");
    connections[1]->SendText("from 1");
    const auto isText = [](const ServerRecorder::Entry& e) { return e.event.kind == Kind::Text; };
    ASSERT_TRUE(serverEvents->WaitFor([&](auto& e) { return std::any_of(e.begin(), e.end(), isText); }));
    const auto entries = serverEvents->Entries();
    // The first text entry must carry the id of the client that sent it.
    EXPECT_EQ(std::find_if(entries.begin(), entries.end(), isText)->client, byPath["/c1"]);
    // Open, text, binary and close; "too late" would have made a fifth.
    EXPECT_EQ(events[0]->Events().size(), 4u);
    EXPECT_EQ(events[1]->Events().size(), 3u);
}

TEST(WebSocketServer, StoppingDropsItsClientsAndRaisesNothingAfterwards)
{
    auto serverEvents = std::make_shared<ServerRecorder>();
    auto server = std::make_unique<WebSocketServer>(serverEvents);
    serverEvents->echoThrough = server.get();
    auto events = std::make_shared<ClientRecorder>();
    WebSocketConnection connection("ws://127.0.0.1:" + std::to_string(server->Port()) + "/");
    connection.SetHandler(events);
    connection.Open();
    for (int i = 0; i < 20; ++i)
        connection.SendText("echo " + std::to_string(i));
    // The open and two of the 20 echoes, so the server is stopped while others may still be on
    // their way.
    ASSERT_TRUE(events->WaitForCount(3));
    // Cleared before the reset, so that a message arriving during the shutdown is not echoed
    // through a server being destroyed.
    serverEvents->echoThrough = nullptr;
    server.reset();
    EXPECT_EQ(serverEvents.use_count(), 1); // nothing of the server can call it any more
    // The server goes away without a closing handshake, so the client gets an Error and not a
    // Close.
    EXPECT_EQ(events->WaitForEnd().kind, Kind::Error);
}

TEST(WebSocketServer, RefusesWhatItCannotServe)
{
    auto handler = std::make_shared<ServerRecorder>();
    WebSocketServer first(handler);
    WebSocketServerSettings taken;
    // first stays alive to the end of the test and so keeps this port occupied.
    taken.port = first.Port();
    EXPECT_THROW(WebSocketServer(handler, taken), Error);
    WebSocketServerSettings badAddress;
    badAddress.address = "not an address";
    EXPECT_THROW(WebSocketServer(handler, badAddress), Error);
    WebSocketServerSettings missingCertificate;
    // The files are read during construction, so a missing one is reported there and not at the
    // first client's handshake.
    missingCertificate.certificateFile = "/nonexistent/cert.pem";
    missingCertificate.privateKeyFile = "/nonexistent/key.pem";
    EXPECT_THROW(WebSocketServer(handler, missingCertificate), Error);
}

} // namespace
} // namespace tilehost::engine
