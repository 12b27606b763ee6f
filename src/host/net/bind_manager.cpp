#include "host/net/bind_manager.h"

#include "host/net/NetManagerCS.h"
#include "host/net/websocket/ScriptCallback.h"
#include "lua/Registry.h"

#include <optional>
#include <string_view>

namespace tilehost::host {

namespace {

using RespFunction = lua::Callable<void(std::shared_ptr<NetManagerCSResp>)>;
using OptionalHeaders = std::optional<NetManagerCS::Headers>;

NetManagerCS::HttpCallback HttpCallback(RespFunction cb, const char* what)
{
    auto call = ScriptCallback(std::move(cb), what);
    if (!call) return {};
    return [call = std::move(call)](const std::shared_ptr<NetManagerCSResp>& resp) { call(resp); };
}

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
        .Property("bytesDownloaded", &NetManagerCSResp::bytesDownloaded);

    using MessageFunction = lua::Callable<void(std::int32_t, std::uint32_t, std::string, std::string)>;
    auto net = r.Class<NetManagerCS>("NetManagerCS");
    if (r.Find(typeid(QuinceClient)) != nullptr) net.Base<QuinceClient>();
    net.Constructor<>()
        .Method("RegResetCallback",
                [](NetManagerCS& net, lua::Callable<void()> cb) {
                    net.RegResetCallback(ScriptCallback(std::move(cb), "NetManagerCS.RegResetCallback"));
                })
        .Method("RegProcessMessage",
                [](NetManagerCS& net, MessageFunction cb) {
                    net.RegProcessMessage(ScriptCallback(std::move(cb), "NetManagerCS.RegProcessMessage"));
                })
        .Method("RegDisconnect",
                [](NetManagerCS& net, lua::Callable<void(std::int32_t)> cb) {
                    net.RegDisconnect(ScriptCallback(std::move(cb), "NetManagerCS.RegDisconnect"));
                })
        .StaticField("s_httpTimeoutMs", &NetManagerCS::s_httpTimeoutMs)
        .Method("openURLWebView", &NetManagerCS::openURLWebView)
        .Method("IsNewHttpVer", &NetManagerCS::IsNewHttpVer)
        .Method("_HttpGetRequest",
                [](NetManagerCS& net, const std::string& url, const OptionalHeaders& headerCntr,
                   RespFunction cb) {
                    net._HttpGetRequest(url, headerCntr.value_or(NetManagerCS::Headers{}),
                                        HttpCallback(std::move(cb), "NetManagerCS._HttpGetRequest"));
                })
        // The body is a byte string; nil posts an empty one.
        .Method("_HttpPostRequest", [](NetManagerCS& net, const std::string& url,
                                       const std::optional<std::vector<std::uint8_t>>& dataCntr,
                                       const OptionalHeaders& headerCntr, RespFunction cb) {
            net._HttpPostRequest(url, dataCntr.value_or(std::vector<std::uint8_t>{}),
                                 headerCntr.value_or(NetManagerCS::Headers{}),
                                 HttpCallback(std::move(cb), "NetManagerCS._HttpPostRequest"));
        });
}

} // namespace tilehost::host
