/*
 * Presents one finished HTTP request to scripts. Everything hangs on error(): when it gives no
 * text, a response is present, so the other accessors test it before they touch resp. Text and
 * texture are made on first use and kept.
 */
#include "host/net/NetManagerCSResp.h"
#include "engine/assets/Texture.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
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
    // A 304 counts as success although it lies outside 200 to 299; a 404 gives "404".
    if (resp->IsSuccess() || resp->statusCode == 304) return std::nullopt;
    return std::to_string(resp->statusCode);
}

const std::string& NetManagerCSResp::text()
{
    // An empty body leaves the cache empty, so the conversion simply runs again.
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

engine::Texture* NetManagerCSResp::texture()
{
    if (!_textureTried && !error()) {
        // Set before decoding, so a body that is no image is tried and logged once only.
        _textureTried = true;
        try {
            _texture = engine::Texture::Decode(_url, resp->body);
        } catch (const Error& e) {
            engine::LogError(std::string("[NetManagerCSResp.texture]: ") + e.what());
        }
    }
    return _texture.get();
}

} // namespace tilehost::host
