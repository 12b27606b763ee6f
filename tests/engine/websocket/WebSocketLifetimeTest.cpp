// Closing and destroying connections at any moment, from the main thread, while traffic flows.
#include "TestPeers.h"

#include "engine/websocket/WebSocketConnection.h"

#include <gtest/gtest.h>

namespace tilehost::engine {
namespace {

using test::ClientRecorder;
using test::Event;
using test::ServerRecorder;
using Kind = Event::Kind;

// Runs over ws and over wss, whose teardown differs.
class WebSocketLifetimeTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override
    {
        WebSocketServerSettings settings;
        if (GetParam()) {
            const auto& certs = test::TestCertificates::Get();
            settings.certificateFile = certs.localhostCert;
            settings.privateKeyFile = certs.localhostKey;
            clientSettings.caFile = certs.caFile;
        }
        server = std::make_unique<WebSocketServer>(serverEvents, settings);
        serverEvents->echoThrough = server.get();
    }
    void TearDown() override { serverEvents->echoThrough = nullptr; }

    std::string Url() const
    {
        return std::string(GetParam() ? "wss://localhost:" : "ws://127.0.0.1:") +
               std::to_string(server->Port()) + "/";
    }

    // Waits until the server has seen `count` clients end.
    bool ServerSawEnds(std::size_t count)
    {
        return serverEvents->WaitFor([count](auto& entries) {
            std::size_t ends = 0;
            for (const auto& e : entries)
                ends += e.event.kind == Kind::Close || e.event.kind == Kind::Error;
            return ends == count;
        });
    }

    std::shared_ptr<ServerRecorder> serverEvents = std::make_shared<ServerRecorder>();
    std::unique_ptr<WebSocketServer> server;
    WebSocketSettings clientSettings;
};

TEST_P(WebSocketLifetimeTest, CloseOrDestroyMidStreamRaisesNothingAfterwards)
{
    constexpr int Rounds = 40;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        auto events = std::make_shared<ClientRecorder>();
        auto connection = std::make_unique<WebSocketConnection>(Url(), clientSettings);
        connection->SetHandler(events);
        connection->Open();
        for (int i = 0; i < 50; ++i)
            connection->SendText("message " + std::to_string(i));
        // Stop at a different point of the exchange each round: before the open, during the echo, ...
        const auto stopAfter = static_cast<std::size_t>(round % 10) * 5;
        if (stopAfter > 0) {
            ASSERT_TRUE(events->WaitForCount(stopAfter));
        }
        if (round % 2 == 0) {
            connection->Close(1000, "bye");
            const auto end = events->WaitForEnd();
            EXPECT_EQ(end.kind, Kind::Close) << end.text;
        }
        connection.reset();
        // Nothing of the connection holds the handler any more, so nothing can call it.
        EXPECT_EQ(events.use_count(), 1);
        const auto got = events->Events();
        for (std::size_t i = 1; i < got.size() && got[i].kind == Kind::Text; ++i)
            EXPECT_EQ(got[i].text, "message " + std::to_string(i - 1));
    }
}

TEST_P(WebSocketLifetimeTest, ManyCyclesLeaveNoDescriptorBehind)
{
    // Warm up once so that lazily opened descriptors (resolver, epoll) are counted in the baseline.
    {
        WebSocketConnection warm(Url(), clientSettings);
        auto events = std::make_shared<ClientRecorder>();
        warm.SetHandler(events);
        warm.Open();
        ASSERT_TRUE(events->WaitForCount(1));
    }
    ASSERT_TRUE(ServerSawEnds(1));
    const int before = test::OpenDescriptors();

    constexpr int Cycles = 1000;
    for (int i = 0; i < Cycles; ++i) {
        auto events = std::make_shared<ClientRecorder>();
        WebSocketConnection connection(Url(), clientSettings);
        connection.SetHandler(events);
        connection.Open();
        connection.SendBinary({1, 2, 3});
        ASSERT_TRUE(events->WaitForCount(2));
        if (i % 3 == 0) {
            connection.Close();
            events->WaitForEnd();
        }
    }
    ASSERT_TRUE(ServerSawEnds(Cycles + 1));
    EXPECT_EQ(test::OpenDescriptors(), before);
}

INSTANTIATE_TEST_SUITE_P(Transports, WebSocketLifetimeTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "wss" : "ws"); });

} // namespace
} // namespace tilehost::engine
