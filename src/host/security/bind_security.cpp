/*
 * Exposes the cipher, signing and digest helpers to Lua as classes made of static members. A
 * script call goes through a bound function or a thin lambda to the C++ helper, and the lambdas
 * fill in defaults or view Lua strings as bytes where needed. The AES and RSA keys live in static
 * members, so scripts and C++ code work with the same ones, and a key has to be set up before
 * anything is encrypted or decrypted.
 */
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
    // Nothing is copied, so the view is valid only as long as the string behind it; the callers
    // here use it for a single call.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

void BindSecurity(lua::Registry& r)
{
    // Key is bound by address, so scripts see the very string the cipher uses. AESHelper compares
    // it with its installed copy on every operation, so a changed Key takes effect at the next
    // one, provided it has 16, 24 or 32 bytes.
    r.Class<AESHelper>("AESHelper")
        .StaticField("Key", &AESHelper::Key)
        .Doc("the cipher key: 32 digits from 1 to 8, empty until InitCore")
        .StaticField("IV", &AESHelper::IV)
        .Doc("emptied by InitCore; ECB has no IV")
        .Static("InitCore", &AESHelper::InitCore)
        .Doc("draws a fresh key (text under an earlier key no longer decrypts)")
        .Static("GetKey", &AESHelper::GetKey)
        .Doc("the current key")
        .Static("AESEncrypt", [](std::string_view plainStr) { return AESHelper::AESEncrypt(plainStr); })
        .Doc("plainStr", "the AES bytes of the text")
        .Static("AESEncryptWithURLBase64",
                [](std::string_view plainStr) { return AESHelper::AESEncryptWithURLBase64(plainStr); })
        .Doc("plainStr", "the same as URL-safe Base64")
        .Static("AESDecrypt",
                [](std::string_view encryptStr) { return AESHelper::AESDecrypt(AsBytes(encryptStr)); })
        .Doc("encryptStr", "the text of AES bytes; an error when they do not decrypt")
        .Static("AESDecryptWithURLBase64",
                [](std::string_view encode) { return AESHelper::AESDecryptWithURLBase64(encode); })
        .Doc("encode", "the text of URL-safe Base64 AES bytes");

    // Without a path, InitCore falls back to the default resource. Encrypt throws until one of the
    // two imports has succeeded. The 32-byte AES key fits even the 117 bytes a 1024-bit key can
    // take.
    r.Class<RSAHelper>("RSAHelper")
        .Static("InitCore",
                [](const Path& path) { RSAHelper::InitCore(path.value_or(RSAHelper::kDefaultKeyResource)); })
        .Doc("path", "imports the PEM key of the resource path (default \"Config/rsaKey\")")
        .Static("InitKey", [](std::string_view key) { RSAHelper::InitKey(key); })
        .Doc("key", "imports PEM text of a 1024- or 2048-bit RSA public key")
        .Static("Encrypt",
                [](std::string_view value, const std::optional<std::string>& pemPublicKey) {
                    // The temporary string from value_or lives until the full call expression
                    // ends, so the view made from it stays valid throughout Encrypt.
                    return RSAHelper::Encrypt(value, pemPublicKey.value_or(""));
                })
        .Doc("value, pemPublicKey",
             "URL-safe Base64 of value encrypted with the imported key (pemPublicKey unused)");

    // The HMAC key (m_core) stays inside: scripts only need signatures.
    r.Class<hmacHelper>("hmacHelper")
        .Static(
            "InitCore",
            [](const Path& path) { hmacHelper::InitCore(path.value_or(hmacHelper::kDefaultKeyResource)); })
        .Doc("path", "reads the HMAC key from the resource path (default \"Config/hmacKey\")")
        .Static("hmacEncrypt", [](std::string_view message) { return hmacHelper::hmacEncrypt(message); })
        .Doc("message", "HMAC-SHA256 of message as 64 lowercase hex digits")
        .Static("hmacEncryptToBase64",
                [](std::string_view message) { return hmacHelper::hmacEncryptToBase64(message); })
        .Doc("message", "HMAC-SHA256 of message as standard Base64");

    // The count is in bytes, not characters, and is checked by MD5ByStrLen: for "abc", 3 hashes it
    // all, 0 gives the digest of empty input, and 4 or -1 throws.
    r.Class<Crypto>("Crypto")
        .Static("MD5ByStrLen",
                [](std::string_view inputBytes, std::int32_t count) {
                    return Crypto::MD5ByStrLen(AsBytes(inputBytes), count);
                })
        .Doc("inputBytes, count", "MD5 of the first count bytes")
        .Static("MD5File", &Crypto::MD5File)
        .Doc("filePath", "MD5 of the whole file");
}

} // namespace tilehost::host
