// The script surface of the cipher and digest helpers, driven from Lua.
#include "host/security/bind_security.h"

#include "CliSupport.h"
#include "host/security/KeyResource.h"
#include "lua/LuaFixture.h"

#include <gmock/gmock.h>

namespace tilehost::host {
namespace {

using testing::HasSubstr;

// Binds the security helpers into a Lua state, runs short scripts against them and reads the
// results back as globals. Output is checked against the openssl command line or fixed digests, so
// an error made the same way in both directions would still show.
class SecurityLuaTest : public lua::LuaFixture {
  protected:
    void SetUp() override { Bind(BindSecurity); }
    // The text loader is static state of KeyResource and outlives the test that set it. The RSA
    // test's loader also refers to a local string of that test, so it must not stay installed for
    // a later one.
    void TearDown() override { KeyResource::SetTextLoader(nullptr); }

    test::TempFolder m_dir;
};

TEST_F(SecurityLuaTest, AesRoundTripsTextAndHandsOutItsKey)
{
    Run(R"(
        local AES = Host.AESHelper
        AES.InitCore()
        key = AES.GetKey()
        sameAsField = AES.Key == key
        iv = AES.IV
        sealed = AES.AESEncrypt("h\u{E9}llo")
        back = AES.AESDecrypt(sealed)
        viaUrl = AES.AESDecryptWithURLBase64(AES.AESEncryptWithURLBase64("\u{4E16}\u{754C}"))
        AES.Key = "11111111111111111111111111111111"
        fixed = AES.AESEncryptWithURLBase64("abc")
    )");
    // 32 characters from 1 to 8 are 32 bytes, the length of an AES-256 key.
    EXPECT_THAT(Global<std::string>("key"), testing::MatchesRegex("[1-8]{32}"));
    EXPECT_TRUE(Global<bool>("sameAsField"));
    EXPECT_EQ(Global<std::string>("iv"), "");
    // The é takes two bytes in UTF-8, so the text is 6 bytes and pads to one block of 16. The size
    // also shows that the result is raw bytes with no IV in front and no Base64 around them.
    EXPECT_EQ(Global<std::string>("sealed").size(), 16u);
    EXPECT_EQ(Global<std::string>("back"), "h\xC3\xA9llo");
    EXPECT_EQ(Global<std::string>("viaUrl"), "\xE4\xB8\x96\xE7\x95\x8C");

    // The key a script sets is the one openssl must use.
    const Bytes fixed = Common::URLBase64Decode(Global<std::string>("fixed"));
    test::WriteFile(m_dir.File("fixed.bin"), std::string(fixed.begin(), fixed.end()));
    std::string keyHex;
    // The character "1" is byte 0x31, so 32 repeats give the 64 hex digits that -K takes for a
    // 256-bit key.
    for (int i = 0; i < 32; ++i)
        keyHex += "31";
    // ECB takes no IV, and openssl strips PKCS#7 padding when it decrypts. The three bytes of
    // "abc" come back alone only if the helper padded the block that way.
    test::Run("openssl enc -d -aes-256-ecb -K " + keyHex + " -in " + m_dir.File("fixed.bin") + " -out " +
              m_dir.File("fixed.txt"));
    EXPECT_EQ(test::ReadFile(m_dir.File("fixed.txt")), "abc");

    // Five bytes are not a whole number of blocks, so the input is refused with an error.
    EXPECT_THAT(ErrorOf("Host.AESHelper.AESDecrypt('short')"), HasSubstr("16-byte blocks"));
    // One Base64 character carries 6 bits, too few for a byte.
    EXPECT_THAT(ErrorOf("Host.AESHelper.AESDecryptWithURLBase64('a')"), HasSubstr("Base64"));
}

TEST_F(SecurityLuaTest, RsaImportsKeysFromTextAndResources)
{
    const std::string priv = m_dir.File("k.key");
    // The key size sets the limit tested below: 1024 bits are 128 bytes, and PKCS#1 v1.5 padding
    // takes at least 11 of them, which leaves 117 for the message.
    test::Run("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out " + priv);
    test::Run("openssl pkey -in " + priv + " -pubout -out " + priv + ".pub");
    const std::string pem = test::ReadFile(priv + ".pub");
    // Only this one path has a text. InitCore without an argument must therefore ask for
    // "Config/rsaKey" by itself.
    KeyResource::SetTextLoader([&](const std::string& path) -> std::optional<std::string> {
        if (path == "Config/rsaKey") return pem;
        return std::nullopt;
    });
    env.SetGlobal("pem", pem);
    Run(R"(
        Host.RSAHelper.InitKey(pem)
        fromText = Host.RSAHelper.Encrypt("the aes key")
        Host.RSAHelper.InitCore()
        fromResource = Host.RSAHelper.Encrypt("again", "unused")
    )");
    // PKCS#1 v1.5 encryption pads with random bytes, so the ciphertext differs between runs and
    // can't be compared with a fixed value. The private key opens it instead. The second argument
    // given to Encrypt does not change what is sealed.
    for (const auto& [name, plain] :
         {std::pair{"fromText", "the aes key"}, std::pair{"fromResource", "again"}}) {
        const Bytes sealed = Common::URLBase64Decode(Global<std::string>(name));
        test::WriteFile(m_dir.File("c.bin"), std::string(sealed.begin(), sealed.end()));
        test::Run("openssl pkeyutl -decrypt -inkey " + priv + " -pkeyopt rsa_padding_mode:pkcs1 -in " +
                  m_dir.File("c.bin") + " -out " + m_dir.File("p.txt"));
        EXPECT_EQ(test::ReadFile(m_dir.File("p.txt")), plain) << name;
    }
    // "QUJD" is valid Base64 for "ABC", so the armour and the decoding pass and the failure comes
    // from bytes that are no public key.
    EXPECT_THAT(
        ErrorOf("Host.RSAHelper.InitKey('-----BEGIN PUBLIC KEY-----\\nQUJD\\n-----END PUBLIC KEY-----')"),
        HasSubstr("pem file content is incorrect"));
    // One byte over the limit of 117.
    EXPECT_THAT(ErrorOf("Host.RSAHelper.Encrypt(string.rep('x', 118))"), HasSubstr("117"));
    EXPECT_THAT(ErrorOf("Host.RSAHelper.InitCore('Config/none')"), HasSubstr("Config/none"));
}

TEST_F(SecurityLuaTest, HmacSignsWithTheKeyResource)
{
    KeyResource::SetTextLoader([](const std::string& path) -> std::optional<std::string> {
        if (path == "Config/hmacKey") return std::string("Jefe");
        return std::nullopt;
    });
    Run(R"(
        Host.hmacHelper.InitCore()
        hex = Host.hmacHelper.hmacEncrypt("what do ya want for nothing?")
        b64 = Host.hmacHelper.hmacEncryptToBase64("what do ya want for nothing?")
    )");
    EXPECT_EQ(Global<std::string>("hex"), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(Global<std::string>("b64"), "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=");
    // InitCore has stored a key by now, as the signatures above show, yet a script reads nil under
    // this name.
    EXPECT_TRUE(Eval<bool>("Host.hmacHelper.m_core == nil"));
    EXPECT_THAT(ErrorOf("Host.hmacHelper.InitCore('Config/none')"), HasSubstr("Config/none"));
}

TEST_F(SecurityLuaTest, Md5OfBytesAndFiles)
{
    test::WriteFile(m_dir.File("abc.txt"), "abc");
    env.SetGlobal("path", m_dir.File("abc.txt"));
    // Lua turns the escape into a zero byte after "abc". The count of 3 ends just before it, so
    // the digest equals that of the three-byte file below.
    EXPECT_EQ(Eval<std::string>("Host.Crypto.MD5ByStrLen('abc\\0def', 3)"),
              "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Eval<std::string>("Host.Crypto.MD5File(path)"), "900150983cd24fb0d6963f7d28e17f72");
    // A count beyond the string's three bytes is an error and is not cut down to the length.
    EXPECT_THAT(ErrorOf("Host.Crypto.MD5ByStrLen('abc', 4)"), HasSubstr("count 4"));
    EXPECT_THAT(ErrorOf("Host.Crypto.MD5File(path .. '.missing')"), HasSubstr("cannot open"));
}

} // namespace
} // namespace tilehost::host
