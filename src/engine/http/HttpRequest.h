#pragma once
// What one HTTP request sends: method, absolute http(s) URL, headers in order and a raw body.
// Everything is checked as it is set, so a request that exists can be sent as it stands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tilehost::engine {

enum class HttpMethod { Get, Post };

struct HttpHeader {
    std::string name;
    std::string value;
};

class HttpRequest {
  public:
    // Throws tilehost::Error unless `url` is an absolute http or https URL.
    HttpRequest(HttpMethod method, std::string url);

    // Sets a header; a second value for the same name (compared without case) replaces the first
    // in its place. Throws tilehost::Error for a name that is not an HTTP token or a name or value
    // holding CR, LF or NUL, which would let the caller inject headers of its own.
    void SetHeader(std::string name, std::string value);

    // The raw body; only POST sends one.
    void SetBody(std::vector<std::uint8_t> body) { m_body = std::move(body); }
    void SetBody(std::string_view body) { m_body.assign(body.begin(), body.end()); }

    // A total time-out for this request alone, in place of the client's; 0 waits without a bound.
    // Throws tilehost::Error when negative.
    void SetTimeoutMs(long timeoutMs);

    HttpMethod Method() const { return m_method; }
    const std::string& Url() const { return m_url; }
    const std::vector<HttpHeader>& Headers() const { return m_headers; }
    const std::vector<std::uint8_t>& Body() const { return m_body; }

    // Whether a header of this name (compared without case) has been set.
    bool HasHeader(std::string_view name) const;
    std::optional<long> TimeoutMs() const { return m_timeoutMs; }

  private:
    HttpMethod m_method;
    std::string m_url;
    std::vector<HttpHeader> m_headers;
    std::vector<std::uint8_t> m_body;
    std::optional<long> m_timeoutMs;
};

} // namespace tilehost::engine
