/*
 * Makes the network manager and its HTTP responses usable from scripts. Responses are exposed as
 * properties that cannot be assigned, since scripts only read an outcome. The manager offers three
 * callback registrations and the two request calls, whose lambdas turn optional script arguments
 * into the plain values that the C++ methods require.
 */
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
    // Registered without members, so scripts get the type but nothing to call on it.
    r.Class<NetManagerCoroutine>("NetManagerCoroutine");

    // The lambdas around text and texture take a non-const response because both fill a cache on
    // first use. The one for text also returns a copy of the string, so the script's value does
    // not depend on the response staying alive. isDone is a public data member and is wrapped to
    // make it readable only.
    r.Class<NetManagerCSResp>("NetManagerCSResp")
        .Property("url", &NetManagerCSResp::url)
        .Doc("the address the request was sent to")
        .Property("error", &NetManagerCSResp::error)
        .Doc("\"408\" when no response arrived, nil for 200 to 299 and 304, else the status code")
        .Property("isDown", &NetManagerCSResp::isDown)
        .Doc("always true: the request has ended")
        .Property("isDone", [](const NetManagerCSResp& resp) { return resp.isDone; })
        .Doc("always true: the request has ended")
        .Property("text", [](NetManagerCSResp& resp) { return resp.text(); })
        .Doc("the body as UTF-8 text; empty when error is set")
        .Property("bytes", &NetManagerCSResp::bytes)
        .Doc("the body's bytes; nil when error is set")
        .Property("bytesDownloaded", &NetManagerCSResp::bytesDownloaded)
        .Doc("the number of body bytes received")
        .Property("texture", [](NetManagerCSResp& resp) { return resp.texture(); })
        .Doc("the body decoded as a PNG or JPEG image; nil when it is none");

    auto net = r.Class<NetManagerCS>("NetManagerCS");
    // The base is linked only if QuinceClient is already in the registry, so the order of the bind
    // calls matters: bound too early, the class works but lacks the inherited methods.
    if (r.Find(typeid(QuinceClient)) != nullptr) net.Base<QuinceClient>();
    // s_httpTimeoutMs is static, so one script setting it changes the limit for the later requests
    // of every manager.
    net.Constructor<>()
        .Doc("a network manager with no session yet")
        .Method("RegResetCallback", &NetManagerCS::RegResetCallback)
        .Doc("callback", "calls callback() when the session is reset")
        .Method("RegProcessMessage", &NetManagerCS::RegProcessMessage)
        .Doc("callback(type, id, route, json)",
             "calls callback(type, id, route, json) for every response and push")
        .Method("RegDisconnect", &NetManagerCS::RegDisconnect)
        .Doc("callback(err)", "calls callback(err) with a NetError code when the session ends")
        .StaticField("s_httpTimeoutMs", &NetManagerCS::s_httpTimeoutMs)
        .Doc("milliseconds an HTTP request may take (0: the HTTP client's own limit)")
        .Method("openURLWebView", &NetManagerCS::openURLWebView)
        .Doc("url", "does nothing here: there is no embedded web view on this platform")
        .Method("IsNewHttpVer", &NetManagerCS::IsNewHttpVer)
        .Doc("always true: requests go through the engine's HTTP client")
        .Method("_HttpGetRequest",
                [](NetManagerCS& net, const std::string& url, const OptionalHeaders& headerCntr,
                   NetManagerCS::HttpCallback cb) {
                    // Headers left out as nil become an empty map, so the request goes out with no
                    // headers added here.
                    net._HttpGetRequest(url, headerCntr.value_or(NetManagerCS::Headers{}), std::move(cb));
                })
        .Doc("url, headerCntr, cb(resp)", "GET url with the headers; cb(resp) when it is done")
        // The body is a byte string; nil posts an empty one.
        .Method("_HttpPostRequest",
                [](NetManagerCS& net, const std::string& url,
                   const std::optional<std::vector<std::uint8_t>>& dataCntr,
                   const OptionalHeaders& headerCntr, NetManagerCS::HttpCallback cb) {
                    // Body and headers are optional independently of each other: nil for both
                    // posts zero bytes with no added headers.
                    net._HttpPostRequest(url, dataCntr.value_or(std::vector<std::uint8_t>{}),
                                         headerCntr.value_or(NetManagerCS::Headers{}), std::move(cb));
                })
        .Doc("url, dataCntr, headerCntr, cb(resp)",
             "POST the bytes dataCntr to url; cb(resp) when it is done");
}

} // namespace tilehost::host
