/*
 * Runs HTTP requests on a worker thread around one curl multi handle. Send puts a request in a
 * mutex-guarded queue and wakes the worker, whose loop moves queued requests into curl, lets curl
 * make progress and collects what has finished. An outcome reached on the worker goes through
 * Deliver, which posts the finish handler and then completes the handle. The destructor joins the
 * worker first and only then cancels what is still active or queued.
 */
#include "engine/http/HttpClient.h"

#include "engine/core/Error.h"
#include "engine/http/CurlTransfer.h"

#include <curl/curl.h>

#include <algorithm>

namespace tilehost::engine {

namespace {

void InitCurlOnce()
{
    // A function-local static is initialised once even when several threads get here together. A
    // failure is remembered too, so each later client throws the same error.
    static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK)
        throw Error(std::string("HTTP client: curl cannot start: ") + curl_easy_strerror(code));
}

} // namespace

HttpClient::HttpClient(Dispatcher& dispatcher, HttpClientSettings settings)
    : m_dispatcher(dispatcher), m_settings(std::move(settings))
{
    InitCurlOnce();
    // Done before the multi handle exists: the destructor does not run when a constructor throws,
    // so a bad CA file must leave nothing to clean up.
    if (!m_settings.extraCaFile.empty()) m_extraCas = CaCertificates::FromFile(m_settings.extraCaFile);
    m_multi = curl_multi_init();
    if (!m_multi) throw Error("HTTP client: cannot make a curl multi handle");
    m_worker = std::thread([this] { Run(); });
}

HttpClient::~HttpClient()
{
    m_alive->store(false);
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    curl_multi_wakeup(m_multi);
    m_worker.join();
    // With the worker joined, m_active and m_queue belong to this thread and need no lock. Handles
    // are completed directly rather than through Deliver, so no finish handler is posted.
    for (auto& transfer : m_active) {
        curl_multi_remove_handle(m_multi, transfer->Easy());
        transfer->Handle()->Complete(NoResponse("cancelled: the HTTP client was shut down", true));
    }
    m_active.clear();
    for (auto& queued : m_queue)
        queued.handle->Complete(NoResponse("cancelled: the HTTP client was shut down", true));
    curl_multi_cleanup(m_multi);
}

std::shared_ptr<HttpHandle> HttpClient::Send(HttpRequest request, FinishHandler onFinished)
{
    auto handle = std::make_shared<HttpHandle>(std::move(request));
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({handle, std::move(onFinished)});
    }
    // curl remembers a wake-up sent while the worker is not polling, so a request queued just
    // before the poll does not wait out its 1000 ms.
    curl_multi_wakeup(m_multi);
    return handle;
}

std::shared_ptr<HttpHandle> HttpClient::Download(std::string url)
{
    return Send(HttpRequest(HttpMethod::Get, std::move(url)));
}

void HttpClient::Run()
{
    for (;;) {
        StartQueued();
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) return;
        }
        int running = 0;
        curl_multi_perform(m_multi, &running);
        CollectFinished();
        // Wakes for socket activity, curl's own timers, or Send/shutdown through curl_multi_wakeup.
        curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
    }
}

void HttpClient::StartQueued()
{
    std::vector<Queued> batch;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        // Taking the whole queue at once keeps the lock short, as curl is set up without it. When
        // stopping, the queue is left for the destructor to cancel.
        batch.swap(m_queue);
    }
    for (auto& queued : batch) {
        try {
            // The handle and handler are passed as copies, because the catch below still needs
            // them to report a failed start.
            auto transfer =
                std::make_unique<CurlTransfer>(queued.handle, queued.onFinished, m_settings, m_extraCas);
            const CURLMcode code = curl_multi_add_handle(m_multi, transfer->Easy());
            if (code != CURLM_OK) throw Error(std::string("HTTP client: ") + curl_multi_strerror(code));
            m_active.push_back(std::move(transfer));
        } catch (const std::exception& e) {
            Deliver(queued.handle, queued.onFinished, NoResponse(e.what(), false));
        }
    }
}

void HttpClient::CollectFinished()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(m_active.begin(), m_active.end(), [&](const auto& transfer) {
            return transfer->Easy() == message->easy_handle;
        });
        if (it == m_active.end()) continue;
        // Read before curl_multi_remove_handle, which invalidates the message.
        const CURLcode code = message->data.result;
        std::unique_ptr<CurlTransfer> transfer = std::move(*it);
        m_active.erase(it);
        curl_multi_remove_handle(m_multi, transfer->Easy());
        Deliver(transfer->Handle(), transfer->OnFinished(), transfer->Finish(code));
    }
}

void HttpClient::Deliver(const std::shared_ptr<HttpHandle>& handle, const FinishHandler& onFinished,
                         std::shared_ptr<const HttpResult> result)
{
    // Posted before the handle is marked done, so that a drain after Wait() always finds it.
    if (onFinished) {
        // Captures no `this`: the task may be drained after the client is gone, and the shared
        // flag and result stay valid by themselves.
        m_dispatcher.Post([alive = m_alive, onFinished, result] {
            if (alive->load()) onFinished(*result);
        });
    }
    handle->Complete(std::move(result));
}

std::shared_ptr<const HttpResult> HttpClient::NoResponse(std::string error, bool cancelled)
{
    auto result = std::make_shared<HttpResult>();
    result->error = std::move(error);
    result->cancelled = cancelled;
    return result;
}

} // namespace tilehost::engine
