/*
 * Takes the text of an absolute URI apart from the outside in: blanks are trimmed, the scheme
 * comes off the front, the fragment and then the query off the back, and what is left is an
 * authority with a path or a bare path. The order matters, since each step searches only what the
 * earlier ones left. A part that breaks the rules ends in ThrowBadUri, so a caller gets a complete
 * Uri or an exception. No state is shared between calls.
 */
#include "host/core/Uri.h"

#include "engine/core/Error.h"

#include <algorithm>
#include <vector>

namespace tilehost::host {
namespace {

bool IsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHex(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Touches only ASCII letters, so the result does not depend on the locale and the bytes of UTF-8
// sequences stay as they are.
std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

// Escapes what a URI may not carry as it stands: controls, spaces, non-ASCII bytes, a few
// delimiters, and a "%" that does not start an escape.
std::string EscapeComponent(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr std::string_view kUnsafe = "\"<>\\^`{|}";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because a plain char may be negative for bytes from 0x80 up, which would break
        // the range tests and the shift below: 0xC3 must give "%C3".
        const auto b = static_cast<unsigned char>(text[i]);
        // An escape already present is kept, so "a%20b" passes unchanged, while "100%" becomes
        // "100%25".
        const bool strayPercent =
            b == '%' && !(i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2]));
        if (b <= 0x20 || b >= 0x7F || kUnsafe.find(static_cast<char>(b)) != std::string_view::npos ||
            strayPercent) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

// RFC 3986 section 5.2.4, for paths of URIs with an authority.
std::string RemoveDotSegments(std::string_view path)
{
    std::vector<std::string_view> segments;
    std::size_t pos = 1; // path starts with "/"
    bool trailingSlash = false;
    // Equality is let through so that the empty segment after a final slash is seen: "/a/" yields
    // "a" and "", which join to "/a/" again.
    while (pos <= path.size()) {
        const std::size_t end = std::min(path.find('/', pos), path.size());
        const std::string_view segment = path.substr(pos, end - pos);
        const bool last = end == path.size();
        if (segment == ".") {
            trailingSlash = last;
        } else if (segment == "..") {
            // A ".." at the root has nothing to remove and is dropped. "/a/b/../c/." ends as the
            // segments a and c plus a trailing slash: "/a/c/".
            if (!segments.empty()) segments.pop_back();
            trailingSlash = last;
        } else {
            segments.push_back(segment);
            trailingSlash = false;
        }
        pos = end + 1;
    }
    std::string out;
    for (const auto& segment : segments) {
        out += '/';
        out += segment;
    }
    if (trailingSlash || out.empty()) out += '/';
    return out;
}

int DefaultPort(std::string_view scheme)
{
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return -1;
}

[[noreturn]] void ThrowBadUri(std::string_view url, std::string_view why)
{
    throw Error("Uri: '" + std::string(url) + "' is not an absolute URI (" + std::string(why) + ")");
}

void ParseAuthority(std::string_view url, std::string_view authority, Uri& uri)
{
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        uri.UserInfo = EscapeComponent(authority.substr(0, at));
        authority.remove_prefix(at + 1);
    }
    std::string_view host;
    std::string_view rest;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) ThrowBadUri(url, "unclosed IPv6 literal");
        // "[::1]:8080" gives the host "::1" and the rest ":8080"; brackets need their own branch
        // because the address itself contains colons.
        host = authority.substr(1, close - 1);
        for (char c : host)
            if (!IsHex(c) && c != ':' && c != '.') ThrowBadUri(url, "bad IPv6 literal");
        rest = authority.substr(close + 1);
    } else {
        const std::size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : authority.substr(colon);
        static constexpr std::string_view kHostExtra = "-._~!$&'()*+,;=%";
        for (char c : host)
            if (!IsAlpha(c) && !IsDigit(c) && kHostExtra.find(c) == std::string_view::npos)
                ThrowBadUri(url, "bad character in host");
    }
    if (host.empty()) ThrowBadUri(url, "no host");
    uri.Host = Lower(host);
    if (!rest.empty()) {
        if (rest.front() != ':') ThrowBadUri(url, "text after host");
        rest.remove_prefix(1);
        if (!rest.empty()) {
            // Five digits at most keep std::stoi from overflowing; 70000 gets past this and is
            // refused by the range check. A bare ":" leaves Port at -1, as if none were given.
            if (rest.size() > 5 || !std::all_of(rest.begin(), rest.end(), IsDigit))
                ThrowBadUri(url, "bad port");
            uri.Port = std::stoi(std::string(rest));
            if (uri.Port > 65535) ThrowBadUri(url, "port out of range");
        }
    }
}

} // namespace

Uri Uri::Parse(std::string_view url)
{
    const auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!url.empty() && isSpace(url.front()))
        url.remove_prefix(1);
    while (!url.empty() && isSpace(url.back()))
        url.remove_suffix(1);

    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !IsAlpha(url.front())) ThrowBadUri(url, "no scheme");
    for (char c : url.substr(0, colon))
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') ThrowBadUri(url, "bad scheme");

    Uri uri;
    uri.Scheme = Lower(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);

    // Cut before the query, because a fragment may contain "?": "/a#x?y" has the fragment "#x?y"
    // and no query.
    const std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        uri.Fragment = EscapeComponent(rest.substr(hash));
        rest = rest.substr(0, hash);
    }
    const std::size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        uri.Query = EscapeComponent(rest.substr(question));
        rest = rest.substr(0, question);
    }

    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        // The query is already gone, so in "//h?x=1" the authority is just "h" and the path
        // becomes "/".
        const std::size_t slash = rest.find('/');
        ParseAuthority(url, rest.substr(0, slash), uri);
        if (uri.Port < 0) uri.Port = DefaultPort(uri.Scheme);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
        uri.AbsolutePath = rest.empty() ? "/" : RemoveDotSegments(EscapeComponent(rest));
    } else {
        if (rest.empty()) ThrowBadUri(url, "nothing after the scheme");
        // Without an authority, dot segments stay, Host is empty and Port remains -1: "mailto:a b"
        // gets the path "a%20b".
        uri.AbsolutePath = EscapeComponent(rest);
    }
    return uri;
}

} // namespace tilehost::host
