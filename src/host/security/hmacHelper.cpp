/*
 * Signs text with HMAC-SHA256 under one process-wide key and returns the 32-byte digest as hex or
 * Base64. InitCore stores the key text, CoreKey hands it out, and the signing calls turn key and
 * message into bytes before passing them to Sign. The two output forms also differ in that
 * encoding step, so beyond ASCII they sign different bytes.
 */
#include "host/security/hmacHelper.h"
#include "engine/core/Utf8.h"

#include "host/core/Common.h"
#include "host/security/Hex.h"
#include "host/security/KeyResource.h"
#include "host/security/OpenSsl.h"

#include <array>

namespace tilehost::host {
namespace {

using Digest = std::array<std::uint8_t, 32>;

Digest Sign(const Bytes& key, const Bytes& message)
{
    Digest out{};
    std::size_t size = 0;
    // OpenSSL wants a key pointer even for an empty key.
    static const std::uint8_t kNoKey = 0;
    // The reported size must be exactly 32; a shorter digest would otherwise be returned with
    // trailing zeros from the cleared array.
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.empty() ? &kNoKey : key.data(),
                   key.size(), message.data(), message.size(), out.data(), out.size(), &size) ||
        size != out.size())
        ThrowOpenSslError("hmacHelper: HMAC-SHA256 failed");
    return out;
}

// One byte per code point: ASCII stays, everything else (ill-formed bytes included) is "?".
Bytes AsciiBytes(std::string_view text)
{
    Bytes out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = engine::NextCodePoint(text, pos);
        // NextCodePoint has already moved pos past the whole character, so "é", two bytes in
        // UTF-8, gives a single "?".
        out.push_back(c < 0x80 ? static_cast<std::uint8_t>(c) : '?');
    }
    return out;
}

std::string_view CoreKey()
{
    return hmacHelper::m_core ? std::string_view(*hmacHelper::m_core) : std::string_view{};
}

} // namespace

void hmacHelper::InitCore(const std::string& path)
{
    m_core = KeyResource::LoadText(path, "hmacHelper.InitCore");
}

std::string hmacHelper::hmacEncrypt(std::string_view message)
{
    const Digest digest = Sign(Common::GetBytesUTF8(CoreKey()), Common::GetBytesUTF8(message));
    return LowerHex(digest);
}

std::string hmacHelper::hmacEncryptToBase64(std::string_view message)
{
    const Digest digest = Sign(AsciiBytes(CoreKey()), AsciiBytes(message));
    return Common::Base64Encode(digest);
}

} // namespace tilehost::host
