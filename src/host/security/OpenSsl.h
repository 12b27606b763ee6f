#pragma once
// Owning handles of the OpenSSL objects the cipher helpers use, and the error that carries
// OpenSSL's own reason.
#include "engine/core/Error.h"

#include <openssl/evp.h>

#include <memory>
#include <string>

namespace tilehost::host {

// A failure inside OpenSSL; the message ends with OpenSSL's reason when it gave one.
class CryptoError : public Error {
  public:
    using Error::Error;
};

// Throws a CryptoError with the given text and the reasons queued by OpenSSL (which it clears).
[[noreturn]] void ThrowOpenSslError(const std::string& what);

struct OpenSslDeleter {
    void operator()(EVP_CIPHER* p) const { EVP_CIPHER_free(p); }
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};

template <typename T> using OpenSslPtr = std::unique_ptr<T, OpenSslDeleter>;

} // namespace tilehost::host
