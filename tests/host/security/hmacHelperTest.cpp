/*
 * Checks HMAC-SHA256 signatures in hex and Base64 form against fixed vectors and the openssl
 * command line. The key lives in the static m_core, which the tests share, so each one sets,
 * resets or loads it before signing. The hex form signs the UTF-8 bytes of key and message, while
 * the Base64 form first turns non-ASCII characters into "?". The two therefore carry the same
 * signature for ASCII text, and HexToBase64 makes them comparable.
 */
#include "host/security/hmacHelper.h"

#include "CliSupport.h"
#include "host/core/Common.h"
#include "host/security/Hex.h"
#include "host/security/KeyResource.h"

#include <gtest/gtest.h>

namespace tilehost::host {
namespace {

// Reads two digits per byte, so "0b34" becomes 0x0b, 0x34. The input needs an even length, since a
// last single digit would be read as a byte of its own.
std::string HexToBase64(const std::string& hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return Common::Base64Encode(bytes);
}

TEST(hmacHelperTest, MatchesRfc4231)
{
    struct Case {
        std::string key, message, hex;
    };
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
    };
    for (const auto& c : cases) {
        hmacHelper::m_core = c.key;
        EXPECT_EQ(hmacHelper::hmacEncrypt(c.message), c.hex);
        // For ASCII text both forms sign the same bytes.
        const std::string base64 = hmacHelper::hmacEncryptToBase64(c.message);
        // 32 bytes make 11 groups of three, the last one padded, and each group gives 4
        // characters: 44.
        EXPECT_EQ(base64.size(), 44u);
        EXPECT_EQ(base64, HexToBase64(c.hex));
    }
}

TEST(hmacHelperTest, NoKeySignsWithTheEmptyKey)
{
    // An unset key and an empty one must give the same signature. HMAC fills a short key with zero
    // bytes, so the empty key is well defined.
    hmacHelper::m_core.reset();
    EXPECT_EQ(hmacHelper::hmacEncrypt(""),
              "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
    hmacHelper::m_core = "";
    EXPECT_EQ(hmacHelper::hmacEncryptToBase64(""),
              HexToBase64("b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"));
}

TEST(hmacHelperTest, TheTwoFormsTurnNonAsciiTextIntoDifferentBytes)
{
    // The key is three characters in four bytes, and so is each three-byte character one "?" in
    // the ASCII form: the key becomes "k?y" and the message "?!".
    hmacHelper::m_core = "k\xC3\xA9y";
    const std::string hexOfUtf8 = hmacHelper::hmacEncrypt("\xE4\xB8\x96!");
    const std::string base64OfAscii = hmacHelper::hmacEncryptToBase64("\xE4\xB8\x96!");
    EXPECT_NE(HexToBase64(hexOfUtf8), base64OfAscii);
    // ASCII form: every character above 0x7F is one "?", in the key as in the message.
    hmacHelper::m_core = "k?y";
    EXPECT_EQ(HexToBase64(hmacHelper::hmacEncrypt("?!")), base64OfAscii);
}

TEST(hmacHelperTest, AgreesWithTheOpensslCommandLine)
{
    test::TempFolder dir;
    // The fixed seed repeats the same texts on each run.
    std::mt19937 rng(5);
    // SHA-256 works in blocks of 64 bytes and HMAC hashes a longer key first, so 64 and 65 lie on
    // either side of that step. The key sizes asked for are n % 97: 0, 1, 64, 65 and 30.
    for (const std::size_t n : {0u, 1u, 64u, 65u, 1000u}) {
        const std::string key = test::RandomText(rng, n % 97);
        const std::string message = test::RandomText(rng, n);
        hmacHelper::m_core = key;
        test::WriteFile(dir.File("message"), message);
        const std::string out =
            test::Run("openssl mac -digest SHA256 -macopt hexkey:" + LowerHex(test::AsBytes(key)) + " -in " +
                      dir.File("message") + " HMAC");
        // The first 64 characters are the digest, and cutting there drops the line end.
        // Lower-casing makes the comparison independent of the case openssl prints.
        std::string expected = out.substr(0, 64);
        for (char& c : expected)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(hmacHelper::hmacEncrypt(message), expected) << n;
    }
}

TEST(hmacHelperTest, InitCoreReadsTheKeyResourceAndKeepsItOnFailure)
{
    KeyResource::SetTextLoader([](const std::string& path) -> std::optional<std::string> {
        if (path == "Config/hmacKey") return std::string("Jefe");
        if (path == "Other/key") return std::string(20, '\x0b');
        return std::nullopt;
    });
    hmacHelper::InitCore();
    EXPECT_EQ(hmacHelper::hmacEncrypt("what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // Replaces "Jefe" with the key of twenty 0x0b bytes. The failed load after it must leave that
    // key in place, which the signature of "Hi There" proves.
    hmacHelper::InitCore("Other/key");
    EXPECT_THROW(hmacHelper::InitCore("Config/none"), Error);
    EXPECT_EQ(hmacHelper::hmacEncrypt("Hi There"),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    KeyResource::SetTextLoader(nullptr);
}

} // namespace
} // namespace tilehost::host
