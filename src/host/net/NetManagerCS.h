#pragma once
// The network object the scripts create and hold: a game-server client whose received messages,
// disconnections and resets go to three script callbacks, plus HTTP GET and POST requests whose
// outcomes reach the scripts as NetManagerCSResp objects. Starts in the Custom proto mode.
#include "engine/scene/Handle.h"
#include "host/net/NetManagerCSResp.h"
#include "host/net/NetManagerCoroutine.h"
#include "host/net/session/QuinceClient.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tilehost::host {

class NetManagerCS : public QuinceClient {
  public:
    using ResetCallback = std::function<void()>;
    using MessageCallback = std::function<void(std::int32_t type, std::uint32_t id, const std::string& route,
                                               const std::string& data)>;
    using DisconnectCallback = std::function<void(std::int32_t error)>;
    using HttpCallback = std::function<void(const std::shared_ptr<NetManagerCSResp>&)>;
    using Headers = std::map<std::string, std::string>;

    // Finds or makes "DOV/NetCoroutine" with its NetManagerCoroutine. Main thread.
    NetManagerCS();

    // Every decoded message goes to the message callback (type, id, route, data as JSON text),
    // in either proto mode; without a callback it is dropped.
    void ProcessMessage(const Message& msg) override;
    // Only tells the disconnect callback: the session stays in place until the next InitClient.
    void Disconnect(std::int32_t err) override;

    void RegResetCallback(ResetCallback cb) { m_onReset = std::move(cb); }
    void RegProcessMessage(MessageCallback cb) { m_onProcessMessage = std::move(cb); }
    void RegDisconnect(DisconnectCallback cb) { m_onDisconnect = std::move(cb); }

    void openURLWebView(const std::string&) {}
    bool IsNewHttpVer() const { return true; }

    // Sends the request through the engine's HTTP client; `cb` later runs on the main thread with
    // the outcome. An error `cb` raises is logged and goes no further. Throws tilehost::Error for a
    // URL that is not absolute http(s) or a header that is not a plain HTTP header.
    void _HttpGetRequest(const std::string& url, const Headers& headerCntr, HttpCallback cb);
    void _HttpPostRequest(const std::string& url, const std::vector<std::uint8_t>& dataCntr,
                          const Headers& headerCntr, HttpCallback cb);

    // Total time a request may take, in milliseconds; 0 leaves it to the HTTP client's settings.
    static long s_httpTimeoutMs;

    engine::Handle<NetManagerCoroutine> m_coroutineManager;

  protected:
    // Only tells the reset callback.
    void Reset() override;

    ResetCallback m_onReset;
    MessageCallback m_onProcessMessage;
    DisconnectCallback m_onDisconnect;
};

} // namespace tilehost::host
