#include "host/security/AESHelper.h"

#include "host/security/TextDecoding.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>

namespace tilehost::host {
namespace {

constexpr int kBlock = 16;
constexpr int kKeyDigits = 32;
// EVP takes int lengths; longer inputs go through in pieces of whole blocks.
constexpr std::size_t kMaxPiece = (INT_MAX / kBlock - 1) * kBlock;

const EVP_CIPHER* CipherForKeySize(std::size_t size)
{
    switch (size) {
    case 16:
        return EVP_aes_128_ecb();
    case 24:
        return EVP_aes_192_ecb();
    case 32:
        return EVP_aes_256_ecb();
    default:
        return nullptr;
    }
}

// Runs the whole input through the prepared cipher into out, which must have room for the input
// and one more block; returns the number of bytes written.
std::size_t Run(EVP_CIPHER_CTX* ctx, const std::uint8_t* in, std::size_t size, std::uint8_t* out,
                const char* operation, bool encrypt)
{
    std::size_t written = 0;
    for (std::size_t done = 0; done < size;) {
        const std::size_t piece = std::min(size - done, kMaxPiece);
        int n = 0;
        const int ok = encrypt
                           ? EVP_EncryptUpdate(ctx, out + written, &n, in + done, static_cast<int>(piece))
                           : EVP_DecryptUpdate(ctx, out + written, &n, in + done, static_cast<int>(piece));
        if (ok != 1) ThrowOpenSslError(operation);
        written += static_cast<std::size_t>(n);
        done += piece;
    }
    int n = 0;
    const int ok =
        encrypt ? EVP_EncryptFinal_ex(ctx, out + written, &n) : EVP_DecryptFinal_ex(ctx, out + written, &n);
    if (ok != 1 && !encrypt)
        ThrowOpenSslError(std::string(operation) + ": the padding does not check out under the current key");
    if (ok != 1) ThrowOpenSslError(operation);
    return written + static_cast<std::size_t>(n);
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
}

EVP_CIPHER_CTX* AESHelper::Prepare(const char* operation, bool encrypt)
{
    if (!aesAlg)
        throw Error(std::string(operation) + ": there is no cipher yet, call AESHelper.InitCore first");
    const EVP_CIPHER* cipher = CipherForKeySize(Key.size());
    if (!cipher)
        throw Error(std::string(operation) + ": the key has " + std::to_string(Key.size()) +
                    " bytes; an AES key has 16, 24 or 32");
    const auto* key = reinterpret_cast<const unsigned char*>(Key.data());
    const int ok = encrypt ? EVP_EncryptInit_ex2(aesAlg.get(), cipher, key, nullptr, nullptr)
                           : EVP_DecryptInit_ex2(aesAlg.get(), cipher, key, nullptr, nullptr);
    if (ok != 1) ThrowOpenSslError(operation);
    return aesAlg.get();
}

Bytes AESHelper::AESEncrypt(std::string_view plainStr)
{
    static constexpr const char* kOperation = "AESHelper.AESEncrypt";
    EVP_CIPHER_CTX* ctx = Prepare(kOperation, true);
    Bytes out(plainStr.size() / kBlock * kBlock + kBlock);
    const std::size_t n = Run(ctx, reinterpret_cast<const std::uint8_t*>(plainStr.data()), plainStr.size(),
                              out.data(), kOperation, true);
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
    const std::size_t n = Run(ctx, encryptStr.data(), encryptStr.size(),
                              reinterpret_cast<std::uint8_t*>(plain.data()), kOperation, false);
    plain.resize(n);
    return DecodeTextWithBOM(std::move(plain));
}

std::string AESHelper::AESDecryptWithURLBase64(std::string_view encode)
{
    return AESDecrypt(Common::URLBase64Decode(encode));
}

} // namespace tilehost::host
