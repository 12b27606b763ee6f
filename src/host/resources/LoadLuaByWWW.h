#pragma once
// One remote fetch of a script module: the address with a "?v=" time stamp so that caches are
// bypassed, and up to six attempts. Remote scripts are plain text, never deciphered.
//
// Downloaded code must not run unchecked: only https (with verified certificates) or plain http
// to a loopback address (the development case) are fetched; anything else is refused.
#include "host/resources/Encrypt.h"

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tilehost::engine {
class HttpHandle;
}

namespace tilehost::host {

class LoadLuaByWWW {
  public:
    // The local time that stamps the address; tests set a fixed one.
    static std::function<std::tm()> s_clock;

    explicit LoadLuaByWWW(const std::string& path);

    // Performs the fetch with retries, blocking the calling (main) thread; none when every
    // attempt yielded no bytes. Throws tilehost::Error for an address that may not be fetched.
    std::optional<Bytes> StarLoad();

    const std::string& Address() const { return m_sPath; }

    // Throws tilehost::Error unless `url` is https, or http to a loopback host.
    static void CheckAllowed(const std::string& url);

  private:
    std::string m_sPath;
    std::shared_ptr<engine::HttpHandle> m_www;
    int m_iCountRetry = 5;
};

// The process-wide front of remote fetches (main thread only).
class LuaWWWLoad {
  public:
    static LuaWWWLoad& Instance();

    // Time-out of one attempt, in seconds; a timed-out attempt yields no bytes.
    static double attemptTimeoutSeconds;

    std::optional<Bytes> StarLoad(const std::string& path);

  private:
    LuaWWWLoad() = default;
};

} // namespace tilehost::host
