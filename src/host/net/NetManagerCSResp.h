#pragma once
// The outcome of one HTTP request of NetManagerCS as the scripts see it: the response (or none),
// its error text and its body as text or bytes.
#include "engine/http/HttpResponse.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tilehost::engine {
class Texture;
}

namespace tilehost::host {

class NetManagerCSResp {
  public:
    // `url` is the address the request was sent to.
    NetManagerCSResp(std::optional<engine::HttpResponse> response, std::string url);

    // The request's address.
    const std::string& url() const { return _url; }
    // "408" when no response arrived; none for 200 to 299 and 304; otherwise the status code.
    std::optional<std::string> error() const;
    bool isDown() const { return true; }
    // The body as UTF-8 text; empty when error() is set.
    const std::string& text();
    // The body; none when error() is set.
    std::optional<std::vector<std::uint8_t>> bytes() const;
    std::int64_t bytesDownloaded() const;
    // The body decoded as an image (PNG or JPEG) on first access and kept; none when error()
    // is set or the body is no image (logged).
    engine::Texture* texture();

    std::optional<engine::HttpResponse> resp;
    bool isDone = true;

  private:
    std::string _url;
    std::string _text;
    std::shared_ptr<engine::Texture> _texture;
    bool _textureTried = false;
};

} // namespace tilehost::host
