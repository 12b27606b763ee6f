/*
 * Builds one exception message from the caller's text and OpenSSL's error queue.
 */
#include "host/security/OpenSsl.h"

#include <openssl/err.h>

namespace tilehost::host {

void ThrowOpenSslError(const std::string& what)
{
    std::string message = what;
    const char* sep = ": ";
    // Each call removes the oldest entry; 0 means the queue is empty.
    while (const unsigned long code = ERR_get_error()) {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        message += sep;
        message += reason;
        sep = "; ";
    }
    throw CryptoError(message);
}

} // namespace tilehost::host
