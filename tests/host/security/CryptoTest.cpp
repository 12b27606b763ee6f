/*
 * Checks the MD5 helpers against published digests and the openssl command line. Texts in memory
 * go through MD5ByStrLen with an explicit byte count, files through MD5File, and both must give 32
 * lowercase hex digits. Bad counts and unreadable paths must throw an Error rather than return a
 * digest.
 */
#include "host/security/Crypto.h"

#include "CliSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tilehost::host {
namespace {

TEST(CryptoTest, MatchesRfc1321)
{
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(Crypto::MD5ByStrLen(test::AsBytes(text), static_cast<std::int32_t>(text.size())), digest);
}

TEST(CryptoTest, MD5ByStrLenHashesOnlyThePrefixAndChecksTheCount)
{
    const std::string text = "abcdef";
    // Three of the six bytes are hashed, so the result is the digest of "abc"; a count of 0 gives
    // that of the empty text.
    EXPECT_EQ(Crypto::MD5ByStrLen(test::AsBytes(text), 3), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Crypto::MD5ByStrLen(test::AsBytes(text), 0), "d41d8cd98f00b204e9800998ecf8427e");
    // One more than the six bytes present: refused, not read past the end.
    EXPECT_THROW(Crypto::MD5ByStrLen(test::AsBytes(text), 7), Error);
    EXPECT_THROW(Crypto::MD5ByStrLen(test::AsBytes(text), -1), Error);
}

TEST(CryptoTest, MD5FileAgreesWithOpensslAndNeedsOnlyReadAccess)
{
    test::TempFolder dir;
    std::mt19937 rng(9);
    // Larger than one read, and not a whole number of reads.
    std::string data(3 * (1 << 20) + 7, '\0');
    for (char& c : data)
        c = static_cast<char>(rng());
    const std::string path = dir.File("data.bin");
    test::WriteFile(path, data);
    // Read-only for everyone, so opening the file for writing would fail for an ordinary user.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);

    // With -r openssl prints the digest first and the file name after it, so the first 32
    // characters are the digest.
    const std::string out = test::Run("openssl dgst -md5 -r " + path);
    EXPECT_EQ(Crypto::MD5File(path), out.substr(0, 32));
    EXPECT_EQ(test::ReadFile(path), data);

    test::WriteFile(dir.File("empty"), "");
    EXPECT_EQ(Crypto::MD5File(dir.File("empty")), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(CryptoTest, MD5FileOfWhatCannotBeReadFails)
{
    test::TempFolder dir;
    EXPECT_THROW(Crypto::MD5File(dir.File("missing")), Error);
    EXPECT_THROW(Crypto::MD5File(dir.File("")), Error); // the folder itself
}

} // namespace
} // namespace tilehost::host
