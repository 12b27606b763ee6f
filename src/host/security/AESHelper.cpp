#include "host/security/AESHelper.h"

#include "host/security/TextDecoding.h"

#include "engine/core/Utf8.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <climits>

namespace tilehost::host {
namespace {

constexpr int kBlock = 16;
constexpr int kKeyDigits = 32;
// EVP takes int lengths; longer inputs go through in pieces of whole blocks.
constexpr std::size_t kMaxPiece = (INT_MAX / kBlock - 1) * kBlock;
// Decrypted text is checked piece by piece while the piece is still in the first-level cache.
constexpr std::size_t kCheckedPiece = 16 * 1024;

// The ECB cipher for a key of that many bytes, fetched once: fetching it on every set-up would
// cost more than the set-up. The fetch is a static's initialisation, so helpers on several
// threads share it safely. Null for a size that is not an AES key.
const EVP_CIPHER* CipherForKeySize(std::size_t size, const char* operation)
{
    static const char* const kNames[] = {"AES-128-ECB", "AES-192-ECB", "AES-256-ECB"};
    static const std::array<OpenSslPtr<EVP_CIPHER>, 3> fetched = [] {
        std::array<OpenSslPtr<EVP_CIPHER>, 3> ciphers;
        for (std::size_t i = 0; i < ciphers.size(); ++i)
            ciphers[i].reset(EVP_CIPHER_fetch(nullptr, kNames[i], nullptr));
        return ciphers;
    }();
    if (size != 16 && size != 24 && size != 32) return nullptr;
    const std::size_t index = size / 8 - 2;
    if (!fetched[index])
        ThrowOpenSslError(std::string(operation) + ": " + kNames[index] + " is not available");
    return fetched[index].get();
}

// Runs the whole input through the prepared cipher into out, which must have room for the input
// and one more block, in pieces of at most maxPiece bytes; after each piece, afterPiece(written)
// sees the bytes written so far. Returns the number of bytes written.
template <typename AfterPiece>
std::size_t Run(EVP_CIPHER_CTX* ctx, const std::uint8_t* in, std::size_t size, std::uint8_t* out,
                const char* operation, bool encrypt, std::size_t maxPiece, AfterPiece afterPiece)
{
    std::size_t written = 0;
    for (std::size_t done = 0; done < size;) {
        const std::size_t piece = std::min(size - done, maxPiece);
        int n = 0;
        const int ok = encrypt
                           ? EVP_EncryptUpdate(ctx, out + written, &n, in + done, static_cast<int>(piece))
                           : EVP_DecryptUpdate(ctx, out + written, &n, in + done, static_cast<int>(piece));
        if (ok != 1) ThrowOpenSslError(operation);
        written += static_cast<std::size_t>(n);
        done += piece;
        afterPiece(written);
    }
    int n = 0;
    const int ok =
        encrypt ? EVP_EncryptFinal_ex(ctx, out + written, &n) : EVP_DecryptFinal_ex(ctx, out + written, &n);
    if (ok != 1 && !encrypt)
        ThrowOpenSslError(std::string(operation) + ": the padding does not check out under the current key");
    if (ok != 1) ThrowOpenSslError(operation);
    written += static_cast<std::size_t>(n);
    afterPiece(written);
    return written;
}

} // namespace

void AESHelper::InitCore()
{
    // One random byte per digit: 256 is a multiple of 8, so byte % 8 is uniform.
    std::uint8_t random[kKeyDigits];
    if (RAND_bytes(random, sizeof random) != 1) ThrowOpenSslError("AESHelper.InitCore: no random bytes");
    OpenSslPtr<EVP_CIPHER_CTX> cipher(EVP_CIPHER_CTX_new());
    if (!cipher) ThrowOpenSslError("AESHelper.InitCore");

    std::string key;
    key.reserve(kKeyDigits);
    for (const std::uint8_t b : random)
        key += static_cast<char>('1' + b % 8);
    OPENSSL_cleanse(random, sizeof random);

    IV.clear();
    Key = std::move(key);
    aesAlg = std::move(cipher);
    OPENSSL_cleanse(installedKey.data(), installedKey.size());
    installedKey.clear();
    installedDirection = -1;
}

EVP_CIPHER_CTX* AESHelper::Prepare(const char* operation, bool encrypt)
{
    if (!aesAlg)
        throw Error(std::string(operation) + ": there is no cipher yet, call AESHelper.InitCore first");
    const int direction = encrypt ? 1 : 0;
    if (direction == installedDirection && Key == installedKey) {
        // Null cipher and key restart the operation on the key schedule the cipher has. A
        // schedule is made for one direction, hence the check of both.
        if (EVP_CipherInit_ex2(aesAlg.get(), nullptr, nullptr, nullptr, direction, nullptr) != 1)
            ThrowOpenSslError(operation);
        return aesAlg.get();
    }
    const EVP_CIPHER* cipher = CipherForKeySize(Key.size(), operation);
    if (!cipher)
        throw Error(std::string(operation) + ": the key has " + std::to_string(Key.size()) +
                    " bytes; an AES key has 16, 24 or 32");
    installedDirection = -1; // a failed set-up leaves nothing to reuse
    const auto* key = reinterpret_cast<const unsigned char*>(Key.data());
    if (EVP_CipherInit_ex2(aesAlg.get(), cipher, key, nullptr, direction, nullptr) != 1)
        ThrowOpenSslError(operation);
    OPENSSL_cleanse(installedKey.data(), installedKey.size());
    installedKey = Key;
    installedDirection = direction;
    return aesAlg.get();
}

Bytes AESHelper::AESEncrypt(std::string_view plainStr)
{
    static constexpr const char* kOperation = "AESHelper.AESEncrypt";
    EVP_CIPHER_CTX* ctx = Prepare(kOperation, true);
    Bytes out(plainStr.size() / kBlock * kBlock + kBlock);
    const std::size_t n = Run(ctx, reinterpret_cast<const std::uint8_t*>(plainStr.data()), plainStr.size(),
                              out.data(), kOperation, true, kMaxPiece, [](std::size_t) {});
    out.resize(n);
    return out;
}

std::string AESHelper::AESEncryptWithURLBase64(std::string_view plainStr)
{
    return Common::URLBase64Encode(AESEncrypt(plainStr));
}

std::string AESHelper::AESDecrypt(ByteView encryptStr)
{
    static constexpr const char* kOperation = "AESHelper.AESDecrypt";
    EVP_CIPHER_CTX* ctx = Prepare(kOperation, false);
    if (encryptStr.empty() || encryptStr.size() % kBlock != 0)
        throw CryptoError(std::string(kOperation) + ": " + std::to_string(encryptStr.size()) +
                          " bytes are not a whole number of 16-byte blocks");

    std::string plain(encryptStr.size() + kBlock, '\0');
    // Bytes up to checked are well-formed UTF-8; a stop four or more bytes short of what is
    // written is an ill-formed sequence, and the rest is repaired at the end instead.
    std::size_t checked = 0;
    bool wellFormed = true;
    const std::size_t n =
        Run(ctx, encryptStr.data(), encryptStr.size(), reinterpret_cast<std::uint8_t*>(plain.data()),
            kOperation, false, kCheckedPiece, [&](std::size_t written) {
                if (!wellFormed) return;
                checked +=
                    engine::ValidUtf8Prefix(std::string_view(plain).substr(checked, written - checked));
                wellFormed = written - checked < 4;
            });
    plain.resize(n);
    return DecodeTextWithBOM(std::move(plain), wellFormed && checked == n);
}

std::string AESHelper::AESDecryptWithURLBase64(std::string_view encode)
{
    return AESDecrypt(Common::URLBase64Decode(encode));
}

} // namespace tilehost::host
