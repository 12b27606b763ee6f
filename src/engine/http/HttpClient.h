#pragma once
// HTTP and HTTPS requests on one worker thread of our own (libcurl's multi interface). Results go
// to the request's handle at once and to its finish handler on the main thread, through the
// dispatcher the frame loop drains. TLS is verified against the system store (plus an optional CA
// file); proxies are never used; redirects are followed only to http and https.
#include "engine/core/Dispatcher.h"
#include "engine/http/CaCertificates.h"
#include "engine/http/HttpClientSettings.h"
#include "engine/http/HttpHandle.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

typedef void CURLM;

namespace tilehost::engine {

class CurlTransfer;

class HttpClient {
  public:
    using FinishHandler = std::function<void(const HttpResult&)>;

    // Throws tilehost::Error when the CA file of the settings is unusable or curl cannot start.
    // `dispatcher` must outlive the client.
    explicit HttpClient(Dispatcher& dispatcher, HttpClientSettings settings = {});
    // Main thread. Stops the worker; requests still pending complete as cancelled, and no finish
    // handler runs after this returns, not even one already posted.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Any thread. Starts the request; `onFinished` (may be empty) later runs on the main thread.
    std::shared_ptr<HttpHandle> Send(HttpRequest request, FinishHandler onFinished = {});

    // A GET whose outcome is only read from the handle (HttpResult::DownloadedBytes).
    std::shared_ptr<HttpHandle> Download(std::string url);

    const HttpClientSettings& Settings() const { return m_settings; }

  private:
    struct Queued {
        std::shared_ptr<HttpHandle> handle;
        FinishHandler onFinished;
    };

    void Run();
    void StartQueued();
    void CollectFinished();
    void Deliver(const std::shared_ptr<HttpHandle>& handle, const FinishHandler& onFinished,
                 std::shared_ptr<const HttpResult> result);
    static std::shared_ptr<const HttpResult> NoResponse(std::string error, bool cancelled);

    Dispatcher& m_dispatcher;
    const HttpClientSettings m_settings;
    std::shared_ptr<const CaCertificates> m_extraCas;
    // Checked by posted finish handlers on the main thread; false once the client is gone.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    CURLM* m_multi = nullptr;

    std::mutex m_mutex; // guards m_queue and m_stopping
    std::vector<Queued> m_queue;
    bool m_stopping = false;

    std::vector<std::unique_ptr<CurlTransfer>> m_active; // worker thread only
    std::thread m_worker;
};

} // namespace tilehost::engine
