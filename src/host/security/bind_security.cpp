#include "host/security/bind_security.h"

#include "host/security/AESHelper.h"
#include "host/security/Crypto.h"
#include "host/security/RSAHelper.h"
#include "host/security/hmacHelper.h"
#include "lua/Registry.h"

#include <optional>
#include <string>
#include <string_view>

namespace tilehost::host {
namespace {

using Path = std::optional<std::string>;

// Byte arrays arrive as Lua strings; read them in place.
ByteView AsBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

void BindSecurity(lua::Registry& r)
{
    r.Class<AESHelper>("AESHelper")
        .StaticField("Key", &AESHelper::Key)
        .StaticField("IV", &AESHelper::IV)
        .Static("InitCore", &AESHelper::InitCore)
        .Static("GetKey", &AESHelper::GetKey)
        .Static("AESEncrypt", [](std::string_view plainStr) { return AESHelper::AESEncrypt(plainStr); })
        .Static("AESEncryptWithURLBase64",
                [](std::string_view plainStr) { return AESHelper::AESEncryptWithURLBase64(plainStr); })
        .Static("AESDecrypt",
                [](std::string_view encryptStr) { return AESHelper::AESDecrypt(AsBytes(encryptStr)); })
        .Static("AESDecryptWithURLBase64",
                [](std::string_view encode) { return AESHelper::AESDecryptWithURLBase64(encode); });

    r.Class<RSAHelper>("RSAHelper")
        .Static("InitCore",
                [](const Path& path) { RSAHelper::InitCore(path.value_or(RSAHelper::kDefaultKeyResource)); })
        .Static("InitKey", [](std::string_view key) { RSAHelper::InitKey(key); })
        .Static("Encrypt", [](std::string_view value, const std::optional<std::string>& pemPublicKey) {
            return RSAHelper::Encrypt(value, pemPublicKey.value_or(""));
        });

    // The HMAC key (m_core) stays inside: scripts only need signatures.
    r.Class<hmacHelper>("hmacHelper")
        .Static(
            "InitCore",
            [](const Path& path) { hmacHelper::InitCore(path.value_or(hmacHelper::kDefaultKeyResource)); })
        .Static("hmacEncrypt", [](std::string_view message) { return hmacHelper::hmacEncrypt(message); })
        .Static("hmacEncryptToBase64",
                [](std::string_view message) { return hmacHelper::hmacEncryptToBase64(message); });

    r.Class<Crypto>("Crypto")
        .Static("MD5ByStrLen",
                [](std::string_view inputBytes, std::int32_t count) {
                    return Crypto::MD5ByStrLen(AsBytes(inputBytes), count);
                })
        .Static("MD5File", &Crypto::MD5File);
}

} // namespace tilehost::host
