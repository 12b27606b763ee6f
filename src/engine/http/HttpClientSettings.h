#pragma once
// Settings of one HTTP client, fixed when it is made.
#include <string>

namespace tilehost::engine {

struct HttpClientSettings {
    long connectTimeoutMs = 10000; // connecting, TLS handshake included
    long totalTimeoutMs = 60000;   // the whole request; 0 waits without a bound
    long maxRedirects = 10;        // followed only to http and https
    std::string extraCaFile;       // PEM certificates trusted besides the system store; empty: none
};

} // namespace tilehost::engine
