#pragma once
// Encryption under an RSA public key handed over as PEM text (PKCS #1 v1.5 padding), for
// sending secrets such as the AES key to the server.
#include "host/security/OpenSsl.h"

#include <string>
#include <string_view>

namespace tilehost::host {

class RSAHelper {
  public:
    static constexpr const char* kDefaultKeyResource = "Config/rsaKey";
    // The longest key text looked at: a 2048-bit key's PEM is about 450 bytes, so this leaves
    // room for any line ends and spacing while keeping hostile text from costing time.
    static constexpr std::size_t kMaxKeyText = 16 * 1024;
    static constexpr const char* kBadKeySize =
        "pem file content is incorrect, Only support the key size is 1024 or 2048";

    // Imports the PEM text of the resource's text component. On failure the previous key stays.
    static void InitCore(const std::string& path = kDefaultKeyResource);
    // Imports PEM text (a SubjectPublicKeyInfo of a 1024- or 2048-bit RSA key, any line ends, at
    // most kMaxKeyText bytes). Throws tilehost::Error on anything else; the previous key stays.
    static void InitKey(std::string_view key);
    // URL-safe Base64 of the encrypted UTF-8 bytes of `value`; `pemPublicKey` is not used.
    // Throws tilehost::Error without a key or when `value` is too long for it (117 or 245 bytes).
    static std::string Encrypt(std::string_view value, std::string_view pemPublicKey = {});

  private:
    static OpenSslPtr<EVP_PKEY> ConvertFromPemPublicKey(std::string_view pemFileConent);

    static inline OpenSslPtr<EVP_PKEY> rsa;
};

} // namespace tilehost::host
