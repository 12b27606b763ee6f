/*
 * Computes MD5 digests with OpenSSL, either over a caller's buffer in one call or over a file fed
 * in chunks through a digest context, and hands the raw bytes on as hex text. No state survives a
 * call, and each failure is thrown, with the owning handles releasing the file and the context on
 * the way out.
 */
#include "host/security/Crypto.h"

#include "host/security/Hex.h"
#include "host/security/OpenSsl.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tilehost::host {
namespace {

constexpr std::size_t kReadSize = 1 << 20;

// unique_ptr runs its deleter only on a non-null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string Hex(const unsigned char* digest, unsigned int size)
{
    return LowerHex(ByteView(digest, size));
}

} // namespace

std::string Crypto::MD5ByStrLen(ByteView inputBytes, std::int32_t count)
{
    // The sign is tested before the cast, since -1 as size_t would be a huge number.
    if (count < 0 || static_cast<std::size_t>(count) > inputBytes.size())
        throw Error("Crypto.MD5ByStrLen: count " + std::to_string(count) + " is outside the " +
                    std::to_string(inputBytes.size()) + " bytes given");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(inputBytes.data(), static_cast<std::size_t>(count), digest, &size, EVP_md5(), nullptr) !=
        1)
        ThrowOpenSslError("Crypto.MD5ByStrLen");
    return Hex(digest, size);
}

std::string Crypto::MD5File(const std::string& filePath)
{
    // Read-only: hashing must work on files we may not write, and must never change one.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(filePath.c_str(), "rb"));
    if (!file) throw Error("Crypto.MD5File: cannot open '" + filePath + "': " + std::strerror(errno));

    OpenSslPtr<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) ThrowOpenSslError("Crypto.MD5File");
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(kReadSize);
    // fread gives 0 at the end of the file and on an error alike; ferror below tells the two
    // apart.
    while (const std::size_t n = std::fread(buffer.get(), 1, kReadSize, file.get()))
        if (EVP_DigestUpdate(ctx.get(), buffer.get(), n) != 1) ThrowOpenSslError("Crypto.MD5File");
    if (std::ferror(file.get()))
        throw Error("Crypto.MD5File: cannot read '" + filePath + "': " + std::strerror(errno));

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1) ThrowOpenSslError("Crypto.MD5File");
    return Hex(digest, size);
}

} // namespace tilehost::host
