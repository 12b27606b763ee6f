#pragma once
// One request on the HTTP client's worker: the curl easy handle set up from an HttpRequest, and
// what the server sends back as it arrives. Worker thread only.
#include "engine/http/CaCertificates.h"
#include "engine/http/HttpClientSettings.h"
#include "engine/http/HttpHandle.h"

#include <curl/curl.h>

#include <functional>
#include <memory>

namespace tilehost::engine {

class CurlTransfer {
  public:
    using FinishHandler = std::function<void(const HttpResult&)>;

    // Throws tilehost::Error when curl refuses the set-up (out of memory, an option not built in).
    CurlTransfer(std::shared_ptr<HttpHandle> handle, FinishHandler onFinished,
                 const HttpClientSettings& settings, std::shared_ptr<const CaCertificates> extraCas);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    CURL* Easy() const { return m_easy; }
    const std::shared_ptr<HttpHandle>& Handle() const { return m_handle; }
    const FinishHandler& OnFinished() const { return m_onFinished; }

    // The outcome once curl reports the transfer done with `code`.
    std::shared_ptr<const HttpResult> Finish(CURLcode code);

  private:
    template <typename T> void Set(CURLoption option, T value);
    void SetHeaders(const HttpRequest& request);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static CURLcode OnSslContext(CURL* easy, void* sslContext, void* self);

    std::shared_ptr<HttpHandle> m_handle;
    FinishHandler m_onFinished;
    std::shared_ptr<const CaCertificates> m_extraCas;
    CURL* m_easy = nullptr;
    curl_slist* m_headerList = nullptr;
    HttpResponse m_response;
    char m_errorText[CURL_ERROR_SIZE] = {};
};

} // namespace tilehost::engine
