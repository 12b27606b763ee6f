#pragma once
// Parses the ws:// and wss:// addresses a connection is opened with.
#include <cstdint>
#include <string>
#include <string_view>

namespace tilehost::engine {

// The parts of a WebSocket address that the opening handshake needs.
struct WebSocketUrl {
    bool secure = false; // wss
    std::string host;    // name or address, IPv6 without brackets
    std::uint16_t port = 0;
    std::string target;    // path and query, "/" at least; non-ASCII bytes percent-encoded
    std::string hostField; // value of the Host header: host, with the port when not the default

    // Throws tilehost::Error naming the address when it is not an absolute ws or wss URL, has
    // credentials or a fragment, a bad port, or spaces or control characters anywhere.
    static WebSocketUrl Parse(std::string_view url);

    // True when host is an IPv4 or IPv6 literal (no SNI is sent for those).
    bool HostIsAddress() const;
};

} // namespace tilehost::engine
