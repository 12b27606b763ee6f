#include "host/net/NetManagerCSResp.h"
#include "engine/core/Utf8.h"

#include "host/core/Common.h"

namespace tilehost::host {

NetManagerCSResp::NetManagerCSResp(std::optional<engine::HttpResponse> response, std::string url)
    : resp(std::move(response)), _url(std::move(url))
{
}

std::optional<std::string> NetManagerCSResp::error() const
{
    if (!resp) return "408";
    if (resp->IsSuccess() || resp->statusCode == 304) return std::nullopt;
    return std::to_string(resp->statusCode);
}

const std::string& NetManagerCSResp::text()
{
    if (_text.empty() && !error())
        _text = engine::ToValidUtf8(
            std::string_view(reinterpret_cast<const char*>(resp->body.data()), resp->body.size()));
    return _text;
}

std::optional<std::vector<std::uint8_t>> NetManagerCSResp::bytes() const
{
    if (error()) return std::nullopt;
    return resp->body;
}

std::int64_t NetManagerCSResp::bytesDownloaded() const
{
    return error() ? 0 : static_cast<std::int64_t>(resp->body.size());
}

} // namespace tilehost::host
