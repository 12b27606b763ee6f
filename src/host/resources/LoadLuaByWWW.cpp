/*
 * Fetches a script over HTTP, blocking the caller until bytes arrive or the attempts run out.
 * LuaWWWLoad::StarLoad builds a LoadLuaByWWW, whose constructor stamps the address, and runs it
 * once; the address must pass CheckAllowed before the current engine's HTTP client is used. The
 * retry counter is set only at construction, so each fetch needs a fresh object.
 */
#include "host/resources/LoadLuaByWWW.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/frame/Engine.h"
#include "engine/http/HttpClient.h"
#include "host/core/Common.h"

#include <arpa/inet.h>

namespace tilehost::host {

std::function<std::tm()> LoadLuaByWWW::s_clock = [] {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
};

double LuaWWWLoad::attemptTimeoutSeconds = 10;

namespace {
// "localhost", "::1" or an IPv4 literal in 127.0.0.0/8 (not merely a name that starts "127.").
bool IsLoopbackHost(const std::string& host)
{
    if (host == "localhost" || host == "::1") return true;
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}
} // namespace

LoadLuaByWWW::LoadLuaByWWW(const std::string& path)
{
    const std::tm now = s_clock();
    // A four-digit year gives 14 digits, which with the terminator take 15 of the 16 bytes.
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &now);
    // Stamped once here, so all retries of this object ask for the same address.
    m_sPath = path + "?v=" + stamp;
    m_iCountRetry = 5;
}

void LoadLuaByWWW::CheckAllowed(const std::string& url)
{
    Uri uri;
    try {
        uri = Common::GetPathAndQueryFromURL(url);
    } catch (const Error& e) {
        throw Error("remote script address '" + url + "' is not an absolute URL: " + e.what());
    }
    if (uri.Scheme == "https") return;
    if (uri.Scheme == "http") {
        if (IsLoopbackHost(uri.Host)) return;
        throw Error("remote script address '" + url +
                    "' refused: plain http is fetched only from a loopback address; use https");
    }
    throw Error("remote script address '" + url + "' refused: only https (or http to loopback) is fetched");
}

std::optional<Bytes> LoadLuaByWWW::StarLoad()
{
    try {
        CheckAllowed(m_sPath);
    } catch (const Error& e) {
        engine::LogError(std::string("[LoadLuaByWWW.StarLoad]: ") + e.what());
        throw;
    }
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr || engine->GetHttp() == nullptr)
        throw Error("remote script '" + m_sPath + "': the engine has no HTTP client");

    std::optional<Bytes> bytes;
    // The test comes before the decrement, so the attempts see 5, 4, 3, 2, 1 and 0, and the sixth
    // ends the loop. Retries follow without a pause; at the default time-out of 10 seconds the
    // calling thread can be held for about a minute.
    for (;;) {
        // Built anew for each attempt because Send takes it by move.
        engine::HttpRequest request(engine::HttpMethod::Get, m_sPath);
        request.SetTimeoutMs(static_cast<long>(LuaWWWLoad::attemptTimeoutSeconds * 1000));
        m_www = engine->GetHttp()->Send(std::move(request));
        m_www->Wait();
        bytes = m_www->Result().DownloadedBytes();
        if (bytes || m_iCountRetry < 1) break;
        --m_iCountRetry;
    }
    m_www.reset();
    return bytes;
}

LuaWWWLoad& LuaWWWLoad::Instance()
{
    static LuaWWWLoad instance;
    return instance;
}

std::optional<Bytes> LuaWWWLoad::StarLoad(const std::string& path)
{
    LoadLuaByWWW load(path);
    return load.StarLoad();
}

} // namespace tilehost::host
