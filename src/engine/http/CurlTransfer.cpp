#include "engine/http/CurlTransfer.h"

#include "engine/core/Error.h"

#include <string_view>

namespace tilehost::engine {

namespace {

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// POST with an empty body still needs a valid pointer, or curl would read the body from stdin.
const char kEmptyBody[] = "";

} // namespace

template <typename T> void CurlTransfer::Set(CURLoption option, T value)
{
    const CURLcode code = curl_easy_setopt(m_easy, option, value);
    if (code != CURLE_OK)
        throw Error(std::string("HTTP client: cannot set up the request: ") + curl_easy_strerror(code));
}

CurlTransfer::CurlTransfer(std::shared_ptr<HttpHandle> handle, FinishHandler onFinished,
                           const HttpClientSettings& settings, std::shared_ptr<const CaCertificates> extraCas)
    : m_handle(std::move(handle)), m_onFinished(std::move(onFinished)), m_extraCas(std::move(extraCas)),
      m_easy(curl_easy_init())
{
    if (!m_easy) throw Error("HTTP client: cannot make a curl handle");
    const HttpRequest& request = m_handle->Request();
    Set(CURLOPT_ERRORBUFFER, m_errorText);
    Set(CURLOPT_NOSIGNAL, 1L);
    Set(CURLOPT_URL, request.Url().c_str());
    Set(CURLOPT_PROTOCOLS_STR, "http,https");
    Set(CURLOPT_FOLLOWLOCATION, 1L);
    Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Set(CURLOPT_MAXREDIRS, settings.maxRedirects);
    // An empty proxy disables every proxy, those of the environment included.
    Set(CURLOPT_PROXY, "");
    Set(CURLOPT_SSL_VERIFYPEER, 1L);
    Set(CURLOPT_SSL_VERIFYHOST, 2L);
    Set(CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    Set(CURLOPT_TIMEOUT_MS, request.TimeoutMs().value_or(settings.totalTimeoutMs));
    if (m_extraCas) {
        // The system store is loaded first; our certificates join it in every new TLS context,
        // which a cached store would skip.
        Set(CURLOPT_CA_CACHE_TIMEOUT, 0L);
        Set(CURLOPT_SSL_CTX_FUNCTION, &CurlTransfer::OnSslContext);
        Set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(this));
    }
    Set(CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
    Set(CURLOPT_WRITEDATA, static_cast<void*>(this));
    Set(CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
    Set(CURLOPT_HEADERDATA, static_cast<void*>(this));
    if (request.Method() == HttpMethod::Post) {
        Set(CURLOPT_POST, 1L);
        Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body().size()));
        Set(CURLOPT_POSTFIELDS,
            request.Body().empty() ? kEmptyBody : reinterpret_cast<const char*>(request.Body().data()));
    } else {
        Set(CURLOPT_HTTPGET, 1L);
    }
    SetHeaders(request);
}

CurlTransfer::~CurlTransfer()
{
    if (m_easy) curl_easy_cleanup(m_easy);
    curl_slist_free_all(m_headerList);
}

void CurlTransfer::SetHeaders(const HttpRequest& request)
{
    auto append = [this](const std::string& line) {
        curl_slist* list = curl_slist_append(m_headerList, line.c_str());
        if (!list) throw Error("HTTP client: out of memory for the request headers");
        m_headerList = list;
    };
    for (const auto& header : request.Headers()) {
        // "Name:" would remove the header; "Name;" is curl's way to send it with an empty value.
        append(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    }
    if (request.Method() == HttpMethod::Post) {
        // The body goes as it is: no form content type and no 100-continue round trip of our own.
        if (!request.HasHeader("Content-Type")) append("Content-Type:");
        if (!request.HasHeader("Expect")) append("Expect:");
    }
    Set(CURLOPT_HTTPHEADER, m_headerList);
}

std::size_t CurlTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& body = static_cast<CurlTransfer*>(self)->m_response.body;
    body.insert(body.end(), data, data + size * count);
    return size * count;
}

std::size_t CurlTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& headers = static_cast<CurlTransfer*>(self)->m_response.headers;
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        headers.clear(); // a new response (after a redirect or a 100 Continue) starts here
    } else if ((line.starts_with(" ") || line.starts_with("\t")) && !headers.empty()) {
        headers.back().value += " ";
        headers.back().value += Trim(line); // an obsolete folded continuation line
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        headers.push_back(
            {std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1)))});
    }
    return size * count;
}

CURLcode CurlTransfer::OnSslContext(CURL*, void* sslContext, void* self)
{
    static_cast<CurlTransfer*>(self)->m_extraCas->AddTo(sslContext);
    return CURLE_OK;
}

std::shared_ptr<const HttpResult> CurlTransfer::Finish(CURLcode code)
{
    auto result = std::make_shared<HttpResult>();
    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK && status > 0) {
        m_response.statusCode = status;
        result->response = std::move(m_response);
    } else {
        result->error = m_errorText[0] != '\0' ? m_errorText : curl_easy_strerror(code);
    }
    return result;
}

} // namespace tilehost::engine
