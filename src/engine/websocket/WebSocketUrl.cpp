/*
 * Cuts an absolute ws or wss address into the parts a connection needs. Parse rejects forbidden
 * bytes first, then separates scheme, authority and target as views into the caller's text, checks
 * host and port, and copies the parts into the result at the end. Each rejection goes through
 * Fail, which throws, so the code after a check can rely on it. No name is looked up: inet_pton
 * only tests whether text is an address literal.
 */
#include "engine/websocket/WebSocketUrl.h"

#include "engine/core/Error.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace tilehost::engine {

namespace {

[[noreturn]] void Fail(std::string_view url, const std::string& why)
{
    throw Error("Invalid WebSocket URL \"" + std::string(url) + "\": " + why);
}

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has. The casts matter too: std::tolower is undefined for a negative char.
bool IEquals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Bytes that would change the request line or the Host header if they reached them.
bool IsUnsafe(unsigned char c)
{
    return c <= 0x20 || c == 0x7f;
}

// A target of "?q=" followed by the bytes C3 A9 becomes "/?q=%C3%A9". An existing '%' is copied as
// it is, so text that is already encoded is not encoded twice.
std::string EncodeTarget(std::string_view raw)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(raw.size() + 1);
    if (raw.empty() || raw.front() != '/') out.push_back('/');
    for (unsigned char c : raw) {
        if (c >= 0x80) {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xf]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

} // namespace

WebSocketUrl WebSocketUrl::Parse(std::string_view url)
{
    // Bytes from 0x80 up pass this check; the target encodes them later and the host check refuses
    // them.
    if (std::any_of(url.begin(), url.end(), [](char c) { return IsUnsafe(static_cast<unsigned char>(c)); }))
        Fail(url, "spaces and control characters are not allowed");

    WebSocketUrl result;
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) Fail(url, "expected ws:// or wss://");
    const auto scheme = url.substr(0, schemeEnd);
    if (IEquals(scheme, "ws"))
        result.secure = false;
    else if (IEquals(scheme, "wss"))
        result.secure = true;
    else
        Fail(url, "the scheme must be ws or wss");

    auto rest = url.substr(schemeEnd + 3);
    if (rest.find('#') != std::string_view::npos) Fail(url, "fragments are not allowed");
    const auto authorityEnd = rest.find_first_of("/?");
    const auto authority = rest.substr(0, authorityEnd);
    const auto target =
        authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
    if (authority.find('@') != std::string_view::npos) Fail(url, "credentials are not supported");

    std::string_view host;
    std::string_view portText;
    bool bracketed = false;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) Fail(url, "unterminated IPv6 address");
        // For "[::1]:9000" close is 4, so the host is the 3 characters "::1" and the text after
        // the bracket is ":9000".
        host = authority.substr(1, close - 1);
        bracketed = true;
        const auto after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') Fail(url, "unexpected text after the IPv6 address");
            portText = after.substr(1);
            if (portText.empty()) Fail(url, "empty port");
        }
    } else {
        // The first colon ends the host, so an IPv6 address without brackets fails later:
        // "fe80::1" leaves the port text ":1", which is not all digits.
        const auto colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) Fail(url, "empty port");
        }
    }
    if (host.empty()) Fail(url, "no host");
    if (bracketed) {
        in6_addr address{};
        if (inet_pton(AF_INET6, std::string(host).c_str(), &address) != 1) Fail(url, "bad IPv6 address");
    } else if (std::any_of(host.begin(), host.end(), [](char c) {
                   const auto u = static_cast<unsigned char>(c);
                   return u >= 0x80 || !(std::isalnum(u) || c == '-' || c == '.' || c == '_');
               })) {
        Fail(url, "bad character in the host name");
    }

    result.port = result.secure ? 443 : 80;
    // Both branches above refuse a colon with nothing after it, so empty port text means no port
    // was written.
    const bool explicitPort = !portText.empty();
    if (explicitPort) {
        // Five digits at most keep std::stoul from overflowing; 99999 still converts and is then
        // refused by the range check.
        if (portText.size() > 5 ||
            !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }))
            Fail(url, "bad port");
        const auto value = std::stoul(std::string(portText));
        if (value == 0 || value > 65535) Fail(url, "port out of range");
        result.port = static_cast<std::uint16_t>(value);
    }

    result.host = std::string(host);
    result.target = EncodeTarget(target);
    result.hostField = bracketed ? "[" + result.host + "]" : result.host;
    if (result.port != (result.secure ? 443 : 80)) result.hostField += ":" + std::to_string(result.port);
    return result;
}

bool WebSocketUrl::HostIsAddress() const
{
    in_addr v4{};
    in6_addr v6{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

} // namespace tilehost::engine
