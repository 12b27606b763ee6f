/*
 * Validates a request while it is being built, so that bad input throws at the call that supplied
 * it and not later on the worker. The constructor lets curl's own parser judge the URL, and header
 * names and values are checked before they are stored. Header names are compared without case
 * throughout, which keeps at most one entry per name.
 */
#include "engine/http/HttpRequest.h"

#include "engine/core/Error.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include <strings.h>

namespace tilehost::engine {

namespace {

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool IsTokenChar(unsigned char c)
{
    // Spelled out in ASCII ranges because isalnum depends on the locale.
    if (c >= '0' && c <= '9') return true;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}

// The scheme of an absolute URL as curl's own parser reads it, or empty when it is not one.
std::string SchemeOf(const std::string& url)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    // Without flags curl does not guess a scheme, so "example.com/a" fails here and yields an
    // empty string.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
    char* scheme = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return {};
    std::string result(scheme);
    // curl allocated the scheme string, so it is copied first and then released with curl_free.
    curl_free(scheme);
    return result;
}

} // namespace

HttpRequest::HttpRequest(HttpMethod method, std::string url) : m_method(method), m_url(std::move(url))
{
    // The explicit length 3 keeps the NUL in the search set. This check must precede SchemeOf,
    // whose c_str() would hide everything after an embedded NUL from the parser.
    if (m_url.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        throw Error("HTTP request: the URL holds a control character");
    const std::string scheme = SchemeOf(m_url);
    if (scheme != "http" && scheme != "https")
        throw Error("HTTP request: not an absolute http or https URL: \"" + m_url + "\"");
}

void HttpRequest::SetHeader(std::string name, std::string value)
{
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return IsTokenChar(c); }))
        throw Error("HTTP request: invalid header name \"" + name +
                    "\" (only HTTP token characters; CR, LF and separators are refused)");
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        throw Error("HTTP request: the value of header \"" + name + "\" holds CR, LF or NUL");
    // Setting "accept" after "Accept" changes the value but keeps the first spelling and position.
    for (auto& header : m_headers) {
        if (SameName(header.name, name)) {
            header.value = std::move(value);
            return;
        }
    }
    m_headers.push_back({std::move(name), std::move(value)});
}

void HttpRequest::SetTimeoutMs(long timeoutMs)
{
    if (timeoutMs < 0) throw Error("HTTP request: negative time-out " + std::to_string(timeoutMs));
    m_timeoutMs = timeoutMs;
}

bool HttpRequest::HasHeader(std::string_view name) const
{
    return std::any_of(m_headers.begin(), m_headers.end(),
                       [&](const HttpHeader& header) { return SameName(header.name, name); });
}

} // namespace tilehost::engine
