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
        .Method("RegProcessMessage", &NetManagerCS::RegProcessMessage)
        .Method("RegDisconnect", &NetManagerCS::RegDisconnect)
        .StaticField("s_httpTimeoutMs", &NetManagerCS::s_httpTimeoutMs)
        .Method("openURLWebView", &NetManagerCS::openURLWebView)
        .Method("IsNewHttpVer", &NetManagerCS::IsNewHttpVer)
        .Method("_HttpGetRequest",
                [](NetManagerCS& net, const std::string& url, const OptionalHeaders& headerCntr,
                   NetManagerCS::HttpCallback cb) {
                    net._HttpGetRequest(url, headerCntr.value_or(NetManagerCS::Headers{}), std::move(cb));
                })
        // The body is a byte string; nil posts an empty one.
        .Method("_HttpPostRequest", [](NetManagerCS& net, const std::string& url,
                                       const std::optional<std::vector<std::uint8_t>>& dataCntr,
                                       const OptionalHeaders& headerCntr, NetManagerCS::HttpCallback cb) {
            net._HttpPostRequest(url, dataCntr.value_or(std::vector<std::uint8_t>{}),
                                 headerCntr.value_or(NetManagerCS::Headers{}), std::move(cb));
        });
}

} // namespace tilehost::host
