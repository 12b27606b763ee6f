/*
 * Imports an RSA public key from text and encrypts short values under it. The text passes through
 * a size check, armour removal, Base64 decoding and DER parsing, and the resulting key lands in
 * one static handle that Encrypt reads. An import therefore has to succeed before the first
 * encryption.
 */
#include "host/security/RSAHelper.h"

#include "host/core/Common.h"
#include "host/security/KeyResource.h"

#include <openssl/err.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace tilehost::host {
namespace {

// PKCS #1 v1.5 padding takes at least this many bytes of the block: two fixed ones, eight random
// ones and a zero separator.
constexpr int kPkcs1Overhead = 11;

// In one pass: the text is copied once however often `what` occurs in it.
std::string WithoutAll(std::string_view text, std::string_view what)
{
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    // Text "aXbX" without "X" appends "a", then "b", then an empty tail. `what` must not be empty,
    // or the search would match at the same place forever.
    for (std::size_t at; (at = text.find(what, from)) != std::string_view::npos; from = at + what.size())
        out.append(text.substr(from, at - from));
    out.append(text.substr(from));
    return out;
}

} // namespace

void RSAHelper::InitCore(const std::string& path)
{
    InitKey(KeyResource::LoadText(path, "RSAHelper.InitCore"));
}

void RSAHelper::InitKey(std::string_view key)
{
    // The assignment runs only once the conversion has returned, so a throw leaves the earlier key
    // in place.
    rsa = ConvertFromPemPublicKey(key);
}

OpenSslPtr<EVP_PKEY> RSAHelper::ConvertFromPemPublicKey(std::string_view pemFileConent)
{
    // The armour lines are dropped rather than required, so bare Base64 of the key is accepted too.
    if (pemFileConent.size() > kMaxKeyText)
        throw Error("RSAHelper: pem file content is incorrect, the key text is " +
                    std::to_string(pemFileConent.size()) + " bytes, more than the " +
                    std::to_string(kMaxKeyText) + " a public key of 1024 or 2048 bits can take");
    const std::string text =
        WithoutAll(WithoutAll(pemFileConent, "-----BEGIN PUBLIC KEY-----"), "-----END PUBLIC KEY-----");

    Bytes der;
    try {
        der = Common::Base64Decode(text);
    } catch (const Error&) {
        throw Error("RSAHelper: pem file content is incorrect, it is not a PEM public key (no Base64 body)");
    }

    // Parsed by OpenSSL rather than at fixed offsets, so any valid encoding of the key imports.
    const unsigned char* p = der.data();
    OpenSslPtr<EVP_PKEY> key(d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())));
    // d2i_PUBKEY moves p past the bytes it consumed, so this comparison also rejects a valid key
    // followed by extra bytes.
    if (!key || p != der.data() + der.size()) {
        // Entries left in the queue would otherwise turn up in the message of a later, unrelated
        // OpenSSL failure.
        ERR_clear_error();
        throw Error("RSAHelper: pem file content is incorrect, it is not a SubjectPublicKeyInfo");
    }
    if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA)
        throw Error("RSAHelper: pem file content is incorrect, the public key is not an RSA key");
    const int bits = EVP_PKEY_get_bits(key.get());
    if (bits != 1024 && bits != 2048) throw Error(kBadKeySize);
    return key;
}

std::string RSAHelper::Encrypt(std::string_view value, std::string_view /*pemPublicKey*/)
{
    if (!rsa) throw Error("RSAHelper.Encrypt: no public key was imported, call InitCore or InitKey first");
    const Bytes plain = Common::GetBytesUTF8(value);
    const int size = EVP_PKEY_get_size(rsa.get());
    // The size is that of the modulus in bytes: 128 - 11 = 117 for 1024 bits, 256 - 11 = 245 for
    // 2048. The import admits no other sizes, so this cannot go negative.
    const std::size_t limit = static_cast<std::size_t>(size - kPkcs1Overhead);
    if (plain.size() > limit)
        throw Error("RSAHelper.Encrypt: " + std::to_string(plain.size()) + " bytes are more than the " +
                    std::to_string(limit) + " a " + std::to_string(EVP_PKEY_get_bits(rsa.get())) +
                    "-bit key can encrypt");

    OpenSslPtr<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, rsa.get(), nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        ThrowOpenSslError("RSAHelper.Encrypt");
    Bytes out(static_cast<std::size_t>(size));
    // Goes in as the room available and comes back as the bytes written.
    std::size_t outSize = out.size();
    if (EVP_PKEY_encrypt(ctx.get(), out.data(), &outSize, plain.data(), plain.size()) != 1)
        ThrowOpenSslError("RSAHelper.Encrypt");
    out.resize(outSize);
    return Common::URLBase64Encode(out);
}

} // namespace tilehost::host
