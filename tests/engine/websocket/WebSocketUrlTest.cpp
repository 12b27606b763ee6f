/*
 * Pins down how WebSocketUrl::Parse splits an address and what it refuses. Two tables feed it
 * strings: one compares every parsed field, the other expects an Error for each entry. A last test
 * covers telling literal addresses from host names.
 */
#include "engine/websocket/WebSocketUrl.h"
#include "engine/core/Error.h"

#include <gtest/gtest.h>

namespace tilehost::engine {
namespace {

TEST(WebSocketUrl, ParsesWhatTheHandshakeNeeds)
{
    struct Case {
        const char* url;
        bool secure;
        const char* host;
        std::uint16_t port;
        const char* target;
        const char* hostField;
    };
    // The port appears in hostField only when it differs from the scheme's default: h:443 gives
    // "h" under wss but "h:443" under ws. IPv6 brackets are dropped from host and kept in
    // hostField. A query without a path gains a slash, and the two UTF-8 bytes of é become %C3%A9
    // in the target.
    const Case cases[] = {
        {"ws://example.com", false, "example.com", 80, "/", "example.com"},
        {"WSS://Example.com/", true, "Example.com", 443, "/", "Example.com"},
        {"ws://127.0.0.1:8080/game?x=1&y=2", false, "127.0.0.1", 8080, "/game?x=1&y=2", "127.0.0.1:8080"},
        {"wss://h:443/a", true, "h", 443, "/a", "h"},
        {"ws://h:443/a", false, "h", 443, "/a", "h:443"},
        {"ws://h?q", false, "h", 80, "/?q", "h"},
        {"ws://[::1]:9000/p", false, "::1", 9000, "/p", "[::1]:9000"},
        {"wss://[fe80::1]", true, "fe80::1", 443, "/", "[fe80::1]"},
        {"ws://h/caf\xc3\xa9", false, "h", 80, "/caf%C3%A9", "h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto url = WebSocketUrl::Parse(c.url);
        EXPECT_EQ(url.secure, c.secure);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.target, c.target);
        EXPECT_EQ(url.hostField, c.hostField);
    }
}

TEST(WebSocketUrl, RejectsWhatIsNotAWebSocketAddress)
{
    // Ports must lie in 1 to 65535. 123456 cut to 16 bits would be 57920, a plausible port, so the
    // range must be checked before narrowing. A line break in the path would otherwise start a new
    // header line in the handshake request. Non-ASCII bytes, escaped in a path, are refused in a
    // host.
    const char* bad[] = {
        "",
        "example.com",
        "http://example.com/",
        "ws://",
        "ws:///path",
        "ws://h:/",
        "ws://h:0/",
        "ws://h:65536/",
        "ws://h:12ab/",
        "ws://h:123456/",
        "ws://user:pw@h/",
        "ws://h/#frag",
        "ws://h/a b",
        "ws://h/a\r\nX-Injected: 1",
        "ws://h\x7f/",
        "ws://[::1/",
        "ws://[::1]x/",
        "ws://[not-v6]/",
        "ws://h\xc3\xa9st/",
        "ws://h%2f/",
    };
    for (const char* url : bad) {
        SCOPED_TRACE(url);
        EXPECT_THROW(WebSocketUrl::Parse(url), Error);
    }
}

TEST(WebSocketUrl, TellsAddressesFromNames)
{
    EXPECT_TRUE(WebSocketUrl::Parse("ws://127.0.0.1/").HostIsAddress());
    EXPECT_TRUE(WebSocketUrl::Parse("ws://[::1]/").HostIsAddress());
    EXPECT_FALSE(WebSocketUrl::Parse("ws://localhost/").HostIsAddress());
    // Starts like an IPv4 address but ends in a name, so matching a prefix is not enough.
    EXPECT_FALSE(WebSocketUrl::Parse("ws://1.2.3.4.example/").HostIsAddress());
}

} // namespace
} // namespace tilehost::engine
