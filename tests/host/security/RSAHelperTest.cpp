/*
 * Checks RSA encryption with a public key by letting the openssl command line, which holds the
 * private key, decrypt the result. The fixture makes key pairs in a temporary folder, a test
 * installs a public half through InitKey or InitCore, and Encrypt then uses that key until another
 * one is accepted. The key is shared by the whole process, so the tests install their own before
 * encrypting, and the case without a key runs in a process of its own.
 */
#include "host/security/RSAHelper.h"

#include "CliSupport.h"
#include "host/security/KeyResource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace tilehost::host {
namespace {

// Key pairs made by the openssl command line; the public halves are what the server hands out.
class RSAHelperTest : public testing::Test {
  protected:
    // Leaves name.key and name.key.pub in the folder and returns the public PEM text. Decrypt
    // finds the private half by the same name, so making a key under a name already used replaces
    // the old pair.
    std::string MakeKey(const std::string& name, const std::string& algorithm)
    {
        const std::string priv = m_dir.File(name + ".key");
        test::Run("openssl genpkey " + algorithm + " -out " + priv);
        test::Run("openssl pkey -in " + priv + " -pubout -out " + priv + ".pub");
        return test::ReadFile(priv + ".pub");
    }
    std::string MakeRsaKey(const std::string& name, int bits)
    {
        return MakeKey(name, "-algorithm RSA -pkeyopt rsa_keygen_bits:" + std::to_string(bits));
    }
    // Decrypts our URL-safe Base64 output with the private key of `name`.
    std::string Decrypt(const std::string& name, const std::string& sealed)
    {
        const Bytes bytes = Common::URLBase64Decode(sealed);
        test::WriteFile(m_dir.File("sealed.bin"), std::string(bytes.begin(), bytes.end()));
        // The padding mode has to match the one Encrypt applies. Run reports a failure if openssl
        // cannot decrypt, so a wrong key shows up here.
        test::Run("openssl pkeyutl -decrypt -inkey " + m_dir.File(name + ".key") +
                  " -pkeyopt rsa_padding_mode:pkcs1 -in " + m_dir.File("sealed.bin") + " -out " +
                  m_dir.File("plain.txt"));
        return test::ReadFile(m_dir.File("plain.txt"));
    }

    // GoogleTest builds a new fixture for each test, so keys are not shared between tests and the
    // folder goes away with the fixture.
    test::TempFolder m_dir;
};

// Turns each line feed into CR LF, the line ending a PEM text may arrive with; InitKey must accept
// both forms.
std::string WithCrLf(const std::string& pem)
{
    std::string out;
    for (const char c : pem)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST_F(RSAHelperTest, EncryptBeforeAnyKeyFails)
{
    // The threadsafe style runs the test in a fresh process, where no earlier test has installed a
    // key. Exit code 0 means Encrypt threw an Error, 1 that it went through.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            try {
                RSAHelper::Encrypt("x", "");
            } catch (const Error&) {
                std::exit(0);
            }
            std::exit(1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(RSAHelperTest, EncryptsForTheHolderOfThePrivateKey)
{
    std::mt19937 rng(3);
    for (const int bits : {1024, 2048}) {
        const std::string name = "k" + std::to_string(bits);
        const std::string pem = MakeRsaKey(name, bits);
        for (const std::string& pemForm : {pem, WithCrLf(pem)}) {
            RSAHelper::InitKey(pemForm);
            // At most 20 code points of four bytes, or 80 bytes, which fits the smaller key's
            // limit of 117.
            for (const std::size_t n : {0u, 1u, 20u}) {
                const std::string text = test::RandomText(rng, n);
                // The second argument has no effect on the result: the text still decrypts with
                // the installed key's private half.
                const std::string sealed = RSAHelper::Encrypt(text, "ignored");
                EXPECT_EQ(sealed.find_first_of("+/="), std::string::npos);
                // An RSA ciphertext is as long as the modulus whatever the text: 128 bytes for
                // 1024 bits, 256 for 2048.
                EXPECT_EQ(Common::URLBase64Decode(sealed).size(), static_cast<std::size_t>(bits / 8));
                EXPECT_EQ(Decrypt(name, sealed), text) << bits << " bits, " << n << " code points";
            }
        }
    }
}

TEST_F(RSAHelperTest, PlaintextLimitIsTheKeySizeLessEleven)
{
    // PKCS#1 v1.5 padding takes at least 11 bytes: 1024 / 8 - 11 = 117 and 2048 / 8 - 11 = 245.
    for (const auto& [bits, limit] : {std::pair{1024, 117u}, std::pair{2048, 245u}}) {
        const std::string name = "k" + std::to_string(bits);
        RSAHelper::InitKey(MakeRsaKey(name, bits));
        const std::string longest(limit, 'x');
        EXPECT_EQ(Decrypt(name, RSAHelper::Encrypt(longest)), longest);
        EXPECT_THROW(RSAHelper::Encrypt(std::string(limit + 1, 'x')), Error) << bits;
        // The limit counts UTF-8 bytes, not characters.
        std::string wide;
        // Both limits are odd and each character takes two bytes, so the loop ends one byte over:
        // 59 characters make 118 bytes against 117, far fewer characters than the limit.
        while (wide.size() < limit)
            wide += "\xC3\xA9";
        EXPECT_THROW(RSAHelper::Encrypt(wide), Error) << bits;
    }
}

TEST_F(RSAHelperTest, BadKeysAreRefusedAndThePreviousKeyStays)
{
    const std::string good1024 = MakeRsaKey("good", 1024);
    // Installed first, so that the last line of the test can show that no refused key replaced it.
    RSAHelper::InitKey(good1024);
    const std::string ecKey = MakeKey("ec", "-algorithm EC -pkeyopt ec_paramgen_curve:P-256");
    const std::string sizeMessage = RSAHelper::kBadKeySize;

    // Each message names the check that must refuse the key, so a case cannot pass by failing for
    // another reason.
    const std::pair<std::string, std::string> cases[] = {
        {MakeRsaKey("small", 512), sizeMessage},
        {MakeRsaKey("large", 3072), sizeMessage},
        {ecKey, "not an RSA key"},
        {"", "not a SubjectPublicKeyInfo"},
        {"hello, world", "no Base64 body"},
        {"-----BEGIN PUBLIC KEY-----\nQUJDRA==\n-----END PUBLIC KEY-----\n", "not a SubjectPublicKeyInfo"},
        {"-----BEGIN RSA PUBLIC KEY-----\nQUJDRA==\n-----END RSA PUBLIC KEY-----\n", "no Base64 body"},
    };
    for (const auto& [pem, message] : cases) {
        try {
            RSAHelper::InitKey(pem);
            ADD_FAILURE() << "accepted: " << pem;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // Hostile key text: refused before any parsing, at once; what fits the limit is read in one
    // pass, however many armour lines it repeats.
    std::string flood;
    // 100,000 lines of 27 characters make 2.7 million, far over the limit. A valid key follows
    // them, so the length alone is the reason for the refusal.
    for (int i = 0; i < 100000; ++i)
        flood += "-----BEGIN PUBLIC KEY-----\n";
    try {
        RSAHelper::InitKey(flood + good1024);
        ADD_FAILURE() << "accepted 100,000 armour lines";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("more than the 16384"), std::string::npos) << e.what();
    }
    std::string armoured = good1024;
    // 27 is the length of one armour line with its line feed. The loop stops when another line
    // would reach the limit, which leaves the text just below it.
    while (armoured.size() + 27 < RSAHelper::kMaxKeyText)
        armoured = "-----BEGIN PUBLIC KEY-----\n" + armoured;
    EXPECT_NO_THROW(RSAHelper::InitKey(armoured));

    // A key followed by extra bytes is not a key either.
    const std::string good = test::ReadFile(m_dir.File("good.key.pub"));
    // The extra Base64 goes inside the armour, before the END line, so the PEM form stays intact
    // and only the decoded key has bytes left over.
    const std::string padded = good.substr(0, good.find("-----END")) + "QUJD\n-----END PUBLIC KEY-----\n";
    EXPECT_THROW(RSAHelper::InitKey(padded), Error);

    EXPECT_EQ(Decrypt("good", RSAHelper::Encrypt("still here")), "still here");
}

TEST_F(RSAHelperTest, InitCoreReadsTheKeyResource)
{
    // The two keys differ, so a successful decryption shows which resource was loaded.
    std::map<std::string, std::string> resources = {{"Config/rsaKey", MakeRsaKey("res", 2048)},
                                                    {"Other/key", MakeRsaKey("other", 1024)}};
    KeyResource::SetTextLoader([&](const std::string& path) -> std::optional<std::string> {
        const auto it = resources.find(path);
        if (it == resources.end()) return std::nullopt;
        return it->second;
    });
    // Without an argument the path is "Config/rsaKey".
    RSAHelper::InitCore();
    EXPECT_EQ(Decrypt("res", RSAHelper::Encrypt("default")), "default");
    RSAHelper::InitCore("Other/key");
    EXPECT_EQ(Decrypt("other", RSAHelper::Encrypt("named")), "named");

    // A missing resource throws before the installed key is touched, so "Other/key" stays in use.
    EXPECT_THROW(RSAHelper::InitCore("Config/missing"), Error);
    EXPECT_EQ(Decrypt("other", RSAHelper::Encrypt("kept")), "kept");
    // The loader refers to the local map and must be removed before the map goes out of scope.
    // Without a loader InitCore has no source for a key and throws.
    KeyResource::SetTextLoader(nullptr);
    EXPECT_THROW(RSAHelper::InitCore(), Error);
}

} // namespace
} // namespace tilehost::host
