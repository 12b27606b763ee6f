#include "host/security/AESHelper.h"

#include "CliSupport.h"
#include "host/security/Hex.h"
#include "host/security/TextDecoding.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace tilehost::host {
namespace {

using test::AsBytes;

std::string FromHex(std::string_view hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

// AES-256-ECB in a context of its own, as a second opinion on the helper's shared one.
Bytes FreshEncrypt(const std::string& key, std::string_view text)
{
    OpenSslPtr<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new());
    Bytes out(text.size() + 16);
    int n = 0, last = 0;
    EXPECT_EQ(EVP_EncryptInit_ex2(ctx.get(), EVP_aes_256_ecb(), AsBytes(key).data(), nullptr, nullptr), 1);
    EXPECT_EQ(EVP_EncryptUpdate(ctx.get(), out.data(), &n, AsBytes(std::string(text)).data(),
                                static_cast<int>(text.size())),
              1);
    EXPECT_EQ(EVP_EncryptFinal_ex(ctx.get(), out.data() + n, &last), 1);
    out.resize(static_cast<std::size_t>(n + last));
    return out;
}

bool IsKeyOfDigits(const std::string& key)
{
    return key.size() == 32 && key.find_first_not_of("12345678") == std::string::npos;
}

TEST(AESHelperTest, UsingTheCipherBeforeInitCoreFails)
{
    // A fresh process, so that no other test has created the cipher yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            try {
                AESHelper::AESEncrypt("x");
            } catch (const Error& e) {
                std::exit(std::string(e.what()).find("InitCore") != std::string::npos ? 0 : 2);
            }
            std::exit(1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(AESHelperTest, InitCoreDrawsAFreshKeyOfDigitsOneToEight)
{
    AESHelper::InitCore();
    const std::string first = AESHelper::GetKey();
    const Bytes sealed = AESHelper::AESEncrypt("secret");
    EXPECT_EQ(AESHelper::AESDecrypt(sealed), "secret");
    EXPECT_TRUE(AESHelper::IV.empty());

    AESHelper::InitCore();
    const std::string second = AESHelper::GetKey();
    EXPECT_TRUE(IsKeyOfDigits(first)) << first.size();
    EXPECT_TRUE(IsKeyOfDigits(second)) << second.size();
    EXPECT_NE(first, second);
    // Under the new key the old text no longer comes back.
    try {
        EXPECT_NE(AESHelper::AESDecrypt(sealed), "secret");
    } catch (const CryptoError&) {
    }
}

TEST(AESHelperTest, KeyDigitsAreUniform)
{
    std::array<int, 8> counts{};
    constexpr int kKeys = 3125; // 100,000 digits
    for (int i = 0; i < kKeys; ++i) {
        AESHelper::InitCore();
        ASSERT_TRUE(IsKeyOfDigits(AESHelper::Key));
        for (const char c : AESHelper::Key)
            ++counts[c - '1'];
    }
    const double expected = kKeys * 32 / 8.0;
    double chiSquare = 0;
    for (const int n : counts)
        chiSquare += (n - expected) * (n - expected) / expected;
    // 7 degrees of freedom: a fair generator exceeds 41.0 once in more than a million runs.
    EXPECT_LT(chiSquare, 41.0) << chiSquare;
}

TEST(AESHelperTest, MatchesTheFips197Vector)
{
    // FIPS-197 C.3: key 00..1f, plaintext 00112233..ff, ciphertext 8ea2b7ca...
    AESHelper::InitCore();
    AESHelper::Key = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    // The ciphertext of the empty text is the padding block alone; appending it makes the
    // published block a complete message.
    const Bytes padding = AESHelper::AESEncrypt("");
    ASSERT_EQ(padding.size(), 16u);
    Bytes message;
    for (const char c : FromHex("8ea2b7ca516745bfeafc49904b496089"))
        message.push_back(static_cast<std::uint8_t>(c));
    message.insert(message.end(), padding.begin(), padding.end());
    // The plaintext is not UTF-8 beyond its first eight bytes: each bad byte reads as U+FFFD.
    std::string expected = FromHex("0011223344556677");
    for (int i = 0; i < 8; ++i)
        expected += "\xEF\xBF\xBD";
    EXPECT_EQ(AESHelper::AESDecrypt(message), expected);
}

TEST(AESHelperTest, PaddingAlwaysAddsUpToAWholeBlock)
{
    AESHelper::InitCore();
    const std::pair<std::size_t, std::size_t> sizes[] = {{0, 16},  {1, 16},  {15, 16},
                                                         {16, 32}, {17, 32}, {1000, 1008}};
    for (const auto& [plain, sealed] : sizes)
        EXPECT_EQ(AESHelper::AESEncrypt(std::string(plain, 'a')).size(), sealed) << plain;
}

TEST(AESHelperTest, URLBase64RoundTripKeepsAnyText)
{
    AESHelper::InitCore();
    std::mt19937 rng(7);
    for (const std::size_t n : {0u, 1u, 5u, 16u, 100u, 3000u}) {
        const std::string text = test::RandomText(rng, n);
        const std::string sealed = AESHelper::AESEncryptWithURLBase64(text);
        EXPECT_EQ(sealed.find_first_of("+/="), std::string::npos);
        EXPECT_EQ(AESHelper::AESDecryptWithURLBase64(sealed), text);
    }
    // A byte-order mark at the start of the plaintext is dropped on the way back.
    EXPECT_EQ(AESHelper::AESDecrypt(AESHelper::AESEncrypt("\xEF\xBB\xBFhi")), "hi");
}

TEST(AESHelperTest, AgreesWithTheOpensslCommandLine)
{
    AESHelper::InitCore();
    const std::string keyHex = LowerHex(AsBytes(AESHelper::GetKey()));
    test::TempFolder dir;
    std::mt19937 rng(11);
    for (const std::size_t n : {0u, 3u, 16u, 33u, 4096u}) {
        const std::string text = test::RandomText(rng, n);
        // Ours to openssl.
        const Bytes sealed = AESHelper::AESEncrypt(text);
        test::WriteFile(dir.File("ours.bin"), std::string(sealed.begin(), sealed.end()));
        test::Run("openssl enc -d -aes-256-ecb -K " + keyHex + " -in " + dir.File("ours.bin") + " -out " +
                  dir.File("ours.txt"));
        EXPECT_EQ(test::ReadFile(dir.File("ours.txt")), text) << n;
        // Openssl to ours.
        test::WriteFile(dir.File("theirs.txt"), text);
        test::Run("openssl enc -e -aes-256-ecb -K " + keyHex + " -in " + dir.File("theirs.txt") + " -out " +
                  dir.File("theirs.bin"));
        const std::string theirs = test::ReadFile(dir.File("theirs.bin"));
        EXPECT_EQ(AESHelper::AESDecrypt(AsBytes(theirs)), text) << n;
    }
}

TEST(AESHelperTest, DecryptRejectsBrokenCiphertext)
{
    AESHelper::InitCore();
    AESHelper::Key = "11111111111111111111111111111111";
    const Bytes sealed = AESHelper::AESEncrypt("some text");
    AESHelper::Key = "22222222222222222222222222222222";
    EXPECT_THROW(AESHelper::AESDecrypt(sealed), CryptoError); // the padding does not check out
    for (const std::size_t size : {0u, 15u, 17u})
        EXPECT_THROW(AESHelper::AESDecrypt(Bytes(size, 0)), CryptoError) << size;
    EXPECT_THROW(AESHelper::AESDecryptWithURLBase64("not*base64"), Error);
    AESHelper::Key = "123";
    EXPECT_THROW(AESHelper::AESEncrypt("x"), Error);
}

TEST(AESHelperTest, TheSharedCipherFollowsKeyChangesAndRecoversFromFailures)
{
    // The cipher keeps its key schedule between runs; every change of key or direction, and a
    // failed run, must still give what a fresh context gives.
    AESHelper::InitCore();
    const std::string a(32, '1'), b(32, '2');
    AESHelper::Key = a;
    const Bytes underA = AESHelper::AESEncrypt("text");
    EXPECT_EQ(underA, FreshEncrypt(a, "text"));
    EXPECT_EQ(AESHelper::AESEncrypt("other"), FreshEncrypt(a, "other"));
    AESHelper::Key = b;
    const Bytes underB = AESHelper::AESEncrypt("text");
    EXPECT_EQ(underB, FreshEncrypt(b, "text"));
    EXPECT_EQ(AESHelper::AESDecrypt(underB), "text");
    AESHelper::Key = a;
    EXPECT_EQ(AESHelper::AESDecrypt(underA), "text");
    EXPECT_THROW(AESHelper::AESDecrypt(underB), CryptoError);
    EXPECT_EQ(AESHelper::AESDecrypt(underA), "text");
    EXPECT_EQ(AESHelper::AESEncrypt("text"), underA);
    // A fresh key from InitCore is used, not the schedule of the one before.
    AESHelper::InitCore();
    EXPECT_EQ(AESHelper::AESEncrypt("text"), FreshEncrypt(AESHelper::Key, "text"));
}

TEST(AESHelperTest, DecryptedTextIsCheckedAcrossPieces)
{
    // Long texts are decrypted and checked a piece at a time: sequences cut by the end of a piece
    // must come back whole, and bad bytes near it must be caught, as in one pass over the text.
    AESHelper::InitCore();
    const std::string_view glyphs[] = {"a", "\xC3\xA9", "\xE4\xB8\x96", "\xF0\x9F\x98\x80"};
    std::string base; // ten bytes a cycle, so sequences fall across every offset in a block
    for (std::size_t i = 0; base.size() < 70000; ++i)
        base += glyphs[i % 4];
    for (std::size_t shift = 0; shift < 10; ++shift) {
        const std::string text = std::string(shift, 'x') + base;
        EXPECT_EQ(AESHelper::AESDecrypt(AESHelper::AESEncrypt(text)), text) << shift;
    }
    std::vector<std::string> broken = {base + "\xE4\xB8", "\xEF\xBB\xBF" + base + "\x80",
                                       std::string("\xFF\xFE") + "a"};
    for (std::size_t edge = 16384; edge < base.size(); edge += 16384) {
        for (std::size_t at = edge - 24; at < edge + 8; ++at) {
            broken.push_back(base);
            broken.back()[at] = '\xFF';
        }
    }
    for (const std::string& text : broken)
        EXPECT_EQ(AESHelper::AESDecrypt(AESHelper::AESEncrypt(text)), DecodeTextWithBOM(text)) << text.size();
}

TEST(AESHelperTest, ByteOrderMarkSelectsTheEncoding)
{
    // clang-format off
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain", "plain"},
        {"\xEF\xBB\xBF" "abc", "abc"},
        {"\xEF\xBB\xBF", ""},
        {std::string_view("\xFF\xFE" "a\0\xE9\0", 6), "a\xC3\xA9"},                   // UTF-16LE
        {std::string_view("\xFE\xFF\0a\xD8\x3D\xDE\x00", 8), "a\xF0\x9F\x98\x80"},    // UTF-16BE pair
        {std::string_view("\xFF\xFE" "\x00\xD8" "b", 5), "\xEF\xBF\xBD\xEF\xBF\xBD"}, // lone surrogate, odd byte
        {std::string_view("\xFF\xFE\0\0" "a\0\0\0", 8), "a"},                          // UTF-32LE
        {std::string_view("\0\0\xFE\xFF" "\0\x01\xF6\x00", 8), "\xF0\x9F\x98\x80"},   // UTF-32BE
        {"a\xC0" "b", "a\xEF\xBF\xBD" "b"},
    };
    // clang-format on
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(DecodeTextWithBOM(std::string(bytes)), text) << bytes.size();
}

} // namespace
} // namespace tilehost::host
