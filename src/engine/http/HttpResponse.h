#pragma once
// What came back for one HTTP request: a response from the server, or none with the reason.
#include "engine/http/HttpRequest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tilehost::engine {

// The final response of a request (after redirects): status, headers in the order received, body.
struct HttpResponse {
    long statusCode = 0;
    std::vector<HttpHeader> headers;
    std::vector<std::uint8_t> body;

    // Status 200 to 299.
    bool IsSuccess() const { return statusCode >= 200 && statusCode <= 299; }
    // The value of the first header of that name (compared without case).
    std::optional<std::string> Header(std::string_view name) const;
};

// The outcome of a request. `response` is empty when none arrived (connection refused, time-out,
// TLS failure, refused redirect, client shut down); `error` then says why.
struct HttpResult {
    std::optional<HttpResponse> response;
    std::string error;
    bool cancelled = false; // the client was destroyed before the request finished

    // The body of a successful (2xx) response, none otherwise: what a download yields. An error
    // page is never taken for the file that was asked for.
    std::optional<std::vector<std::uint8_t>> DownloadedBytes() const;
};

} // namespace tilehost::engine
