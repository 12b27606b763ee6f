/*
 * Checks both outcomes of a TLS handshake by running a real server and a real client in one
 * process. Each test starts a TlsServer with a chosen certificate, builds a wss URL from the port
 * that server reports, and lets OpenAndSend drive one connection to its end. The verdict comes
 * from the last event the client recorded, the length of its event list and, for refusals, the
 * server's own record.
 */
#include "TestPeers.h"

#include "engine/websocket/WebSocketConnection.h"

#include <gtest/gtest.h>

namespace tilehost::engine {
namespace {

using test::ClientRecorder;
using test::Event;
using test::ServerRecorder;
using test::TestCertificates;
using Kind = Event::Kind;

// The recorder is declared before the server, so it exists when the constructor passes it on and
// is still there while the server is being destroyed. The recorder points back at the server
// through echoThrough, so the destructor clears that pointer first: the recorder is shared and may
// outlive the server.
struct TlsServer {
    TlsServer(const std::string& cert, const std::string& key)
    {
        WebSocketServerSettings settings;
        settings.certificateFile = cert;
        settings.privateKeyFile = key;
        server = std::make_unique<WebSocketServer>(events, settings);
        events->echoThrough = server.get();
    }
    ~TlsServer() { events->echoThrough = nullptr; }
    std::shared_ptr<ServerRecorder> events = std::make_shared<ServerRecorder>();
    std::unique_ptr<WebSocketServer> server;
};

Event OpenAndSend(const std::string& url, const std::string& caFile, std::shared_ptr<ClientRecorder> events)
{
    WebSocketSettings settings;
    settings.caFile = caFile;
    WebSocketConnection connection(url, settings);
    connection.SetHandler(events);
    connection.Open();
    connection.SendText("over tls");
    // Two events mean the connection opened and the echo came back. A refused handshake yields a
    // lone Error, so without the second condition this would wait for an event that never arrives.
    events->WaitFor(
        [](auto& got) { return got.size() >= 2 || (!got.empty() && got.back().kind == Kind::Error); });
    // After a failure the final event is already there; otherwise Close has to be called to bring
    // it about.
    if (events->Ended()) return events->Events().back();
    connection.Close();
    return events->WaitForEnd();
}

TEST(WebSocketTls, TalksToAServerOurCaSigned)
{
    const auto& certs = TestCertificates::Get();
    TlsServer tls(certs.localhostCert, certs.localhostKey);
    EXPECT_TRUE(tls.server->Secure());
    auto events = std::make_shared<ClientRecorder>();
    const auto end =
        OpenAndSend("wss://localhost:" + std::to_string(tls.server->Port()) + "/", certs.caFile, events);
    EXPECT_EQ(end.kind, Kind::Close) << end.text;
    const auto got = events->Events();
    // Open, the echoed text and Close, in that order.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].kind, Kind::Open);
    EXPECT_EQ(got[1].text, "over tls");
}

TEST(WebSocketTls, RefusesCertificatesItCannotTrust)
{
    const auto& certs = TestCertificates::Get();
    struct Case {
        const char* name;
        std::string cert, key, host, caFile;
        const char* why;
    };
    // Against the successful test, each row changes the certificate, the host name or the CA file,
    // so the refusal has one cause.
    const Case cases[] = {
        {"certificate for another host", certs.otherCert, certs.otherKey, "localhost", certs.caFile,
         "hostname mismatch"},
        {"address not in the certificate", certs.localhostCert, certs.localhostKey, "127.0.0.1", certs.caFile,
         "IP address mismatch"},
        {"unknown CA", certs.localhostCert, certs.localhostKey, "localhost", certs.foreignCaFile,
         "issuer certificate"},
        {"system store only", certs.localhostCert, certs.localhostKey, "localhost", "", "issuer certificate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TlsServer tls(c.cert, c.key);
        auto events = std::make_shared<ClientRecorder>();
        const auto end =
            OpenAndSend("wss://" + c.host + ":" + std::to_string(tls.server->Port()) + "/", c.caFile, events);
        EXPECT_EQ(end.kind, Kind::Error);
        EXPECT_NE(end.text.find("TLS handshake"), std::string::npos) << end.text;
        // Matching the reason as well keeps a row from passing on an unrelated handshake failure.
        EXPECT_NE(end.text.find(c.why), std::string::npos) << end.text;
        EXPECT_EQ(events->Events().size(), 1u);
        EXPECT_TRUE(tls.events->Entries().empty()); // the server never saw an upgrade
    }
}

} // namespace
} // namespace tilehost::engine
