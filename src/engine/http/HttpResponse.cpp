/*
 * Looks up response headers and hands out the body of a successful download.
 */
#include "engine/http/HttpResponse.h"

#include <strings.h>

namespace tilehost::engine {

std::optional<std::string> HttpResponse::Header(std::string_view name) const
{
    for (const auto& header : headers) {
        // Equal lengths are required first, since strncasecmp alone would accept a mere prefix.
        if (header.name.size() == name.size() &&
            strncasecmp(header.name.data(), name.data(), name.size()) == 0)
            return header.value;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> HttpResult::DownloadedBytes() const
{
    // A 2xx response without a body yields an empty vector, not nullopt.
    if (!response || !response->IsSuccess()) return std::nullopt;
    return response->body;
}

} // namespace tilehost::engine
