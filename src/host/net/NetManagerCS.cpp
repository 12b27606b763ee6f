/*
 * Connects a game-server client and an HTTP client to script callbacks. Messages and
 * disconnections are passed on as plain values, with message data written out as JSON text. Both
 * HTTP entry points build a request with MakeRequest and give it to Send, which wraps the outcome
 * in a NetManagerCSResp before calling back. A callback that was not set is skipped.
 */
#include "host/net/NetManagerCS.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/frame/Engine.h"
#include "engine/http/HttpClient.h"
#include "host/core/Common.h"
#include "host/net/socket/JsonText.h"

namespace tilehost::host {

long NetManagerCS::s_httpTimeoutMs = 0;

namespace {

// The timeout is read at each send, so changing it affects later requests only; zero or a negative
// value leaves the request's own setting alone.
void Send(engine::HttpRequest request, NetManagerCS::HttpCallback cb)
{
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) throw Error("NetManagerCS: no engine to send HTTP requests with");
    if (NetManagerCS::s_httpTimeoutMs > 0) request.SetTimeoutMs(NetManagerCS::s_httpTimeoutMs);
    // The address is copied out first because the request is moved away in the next statement, and
    // the response object still needs it later.
    std::string url = request.Url();
    engine->GetHttp()->Send(std::move(request),
                            [cb = std::move(cb), url = std::move(url)](const engine::HttpResult& result) {
                                auto resp = std::make_shared<NetManagerCSResp>(result.response, url);
                                if (!cb) return;
                                try {
                                    cb(resp);
                                } catch (const std::exception& e) {
                                    engine::LogInfo(std::string("----------------------catch") + e.what() +
                                                    "------------------------------");
                                }
                            });
}

// Headers come from a map, so a name can occur only once with a given spelling.
engine::HttpRequest MakeRequest(engine::HttpMethod method, const std::string& url,
                                const NetManagerCS::Headers& headers)
{
    engine::HttpRequest request(method, url);
    for (const auto& [name, value] : headers)
        request.SetHeader(name, value);
    return request;
}

} // namespace

NetManagerCS::NetManagerCS()
{
    // The cast gives null if the component found or made is of another type, and the handle then
    // refers to nothing.
    auto* component = Common::AddDOVGameObject("NetCoroutine", "NetManagerCoroutine");
    m_coroutineManager = engine::Handle<NetManagerCoroutine>(dynamic_cast<NetManagerCoroutine*>(component));
    SetProtoModel(QuinceClientProtoMode::Custom);
}

// The once-listener is filed under the id as text, so a response with id 7 clears the event "7".
// Pushes skip this step.
void NetManagerCS::ProcessMessage(const Message& msg)
{
    // A Json-mode Request left a once-listener for this id that no response will ever reach
    // here; drop it so that every request does not keep its script function alive.
    if (msg.type == MessageType::MSG_RESPONSE) m_responeEvent.RemoveAllListeners(std::to_string(msg.id));
    if (m_onProcessMessage)
        m_onProcessMessage(static_cast<std::int32_t>(msg.type), msg.id, msg.route, JsonText::Write(msg.data));
}

void NetManagerCS::Disconnect(std::int32_t err)
{
    if (m_onDisconnect) m_onDisconnect(err);
}

void NetManagerCS::Reset()
{
    if (m_onReset) m_onReset();
}

void NetManagerCS::_HttpGetRequest(const std::string& url, const Headers& headerCntr, HttpCallback cb)
{
    Send(MakeRequest(engine::HttpMethod::Get, url, headerCntr), std::move(cb));
}

void NetManagerCS::_HttpPostRequest(const std::string& url, const std::vector<std::uint8_t>& dataCntr,
                                    const Headers& headerCntr, HttpCallback cb)
{
    auto request = MakeRequest(engine::HttpMethod::Post, url, headerCntr);
    request.SetBody(dataCntr);
    Send(std::move(request), std::move(cb));
}

} // namespace tilehost::host
