#pragma once
// HMAC-SHA256 signatures keyed with the text of a key resource. The key is a secret and never
// reaches a log or an error message.
#include <optional>
#include <string>
#include <string_view>

namespace tilehost::host {

class hmacHelper {
  public:
    static constexpr const char* kDefaultKeyResource = "Config/hmacKey";

    // The key text; none until InitCore, which signs as the empty key.
    static inline std::optional<std::string> m_core;

    // Reads the key from the resource's text component; on failure the previous key stays.
    static void InitCore(const std::string& path = kDefaultKeyResource);
    // 64 lowercase hex digits; message and key as UTF-8.
    static std::string hmacEncrypt(std::string_view message);
    // Standard Base64 (44 characters); message and key as ASCII, every other character as "?".
    static std::string hmacEncryptToBase64(std::string_view message);
};

} // namespace tilehost::host
