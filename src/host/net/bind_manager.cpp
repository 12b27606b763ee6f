#include "host/net/bind_manager.h"

#include "engine/assets/Texture.h"
#include "host/net/NetManagerCS.h"
#include "lua/Registry.h"

#include <optional>
#include <string_view>

namespace tilehost::host {

namespace {
using OptionalHeaders = std::optional<NetManagerCS::Headers>;
} // namespace

void BindNetManager(lua::Registry& r)
{
    r.Class<NetManagerCoroutine>("NetManagerCoroutine");

    r.Class<NetManagerCSResp>("NetManagerCSResp")
        .Property("url", &NetManagerCSResp::url)
        .Property("error", &NetManagerCSResp::error)
        .Property("isDown", &NetManagerCSResp::isDown)
        .Property("isDone", [](const NetManagerCSResp& resp) { return resp.isDone; })
        .Property("text", [](NetManagerCSResp& resp) { return resp.text(); })
        .Property("bytes", &NetManagerCSResp::bytes)
        .Property("bytesDownloaded", &NetManagerCSResp::bytesDownloaded)
        .Property("texture", [](NetManagerCSResp& resp) { return resp.texture(); });

    auto net = r.Class<NetManagerCS>("NetManagerCS");
    if (r.Find(typeid(QuinceClient)) != nullptr) net.Base<QuinceClient>();
    net.Constructor<>()
        .Method("RegResetCallback", &NetManagerCS::RegResetCallback)
        .Doc("callback", "calls callback() when the session is reset")
        .Method("RegProcessMessage", &NetManagerCS::RegProcessMessage)
        .Doc("callback", "calls callback(type, id, route, json) for every response and push")
        .Method("RegDisconnect", &NetManagerCS::RegDisconnect)
        .Doc("callback", "calls callback(err) with a NetError code when the session ends")
        .StaticField("s_httpTimeoutMs", &NetManagerCS::s_httpTimeoutMs)
        .Doc("milliseconds an HTTP request may take (0: the HTTP client's own limit)")
        .Method("openURLWebView", &NetManagerCS::openURLWebView)
        .Method("IsNewHttpVer", &NetManagerCS::IsNewHttpVer)
        .Method("_HttpGetRequest",
                [](NetManagerCS& net, const std::string& url, const OptionalHeaders& headerCntr,
                   NetManagerCS::HttpCallback cb) {
                    net._HttpGetRequest(url, headerCntr.value_or(NetManagerCS::Headers{}), std::move(cb));
                })
        .Doc("url, headerCntr, cb", "GET url with the headers; cb(resp) when it is done")
        // The body is a byte string; nil posts an empty one.
        .Method("_HttpPostRequest",
                [](NetManagerCS& net, const std::string& url,
                   const std::optional<std::vector<std::uint8_t>>& dataCntr,
                   const OptionalHeaders& headerCntr, NetManagerCS::HttpCallback cb) {
                    net._HttpPostRequest(url, dataCntr.value_or(std::vector<std::uint8_t>{}),
                                         headerCntr.value_or(NetManagerCS::Headers{}), std::move(cb));
                })
        .Doc("url, dataCntr, headerCntr, cb", "POST the bytes dataCntr to url; cb(resp) when it is done");
}

} // namespace tilehost::host
