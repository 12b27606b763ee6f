// Native messages to PlatformResponse: the script callback and the "WhoAMI" key, driven from Lua.
#include "host/platform/PlatformResponse.h"
#include "engine/platform/NativeMessages.h"
#include "host/HostFixture.h"
#include "host/security/CliSupport.h"
#include "host/security/RSAHelper.h"

namespace tilehost::host {
namespace {

using ::testing::HasSubstr;

class PlatformResponseTest : public tilehost::test::HostFixture {
  protected:
    void SetUp() override
    {
        WriteBootstrap();
        engine->GetWorld().CreateGameObject("Platform").AddComponent<PlatformResponse>();
        Env().Run(R"(
            received = {}
            local response = Host.Engine.GameObject.Find("Platform"):GetComponent("PlatformResponse")
            response:OnReceiveMessage(function(msg)
                received[#received + 1] = msg
                if msg:find("raise", 1, true) then error("callback raised on purpose") end
            end)
        )",
                  "=setup");
        // Two keys of different sizes: the length of a sealed text tells which one is in.
        small = MakeKey("small", 1024);
        large = MakeKey("large", 2048);
        RSAHelper::InitKey(small);
    }

    std::string MakeKey(const std::string& name, int bits)
    {
        const std::string file = m_dir.File(name + ".key");
        test::Run("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:" + std::to_string(bits) +
                  " -out " + file);
        test::Run("openssl pkey -in " + file + " -pubout -out " + file + ".pub");
        return test::ReadFile(file + ".pub");
    }

    int InstalledKeyBits() { return RSAHelper::Encrypt("x").size() > 200 ? 2048 : 1024; }

    void Send(const std::string& text)
    {
        engine::NativeMessages::Post({"Platform", "OnMessage", text});
        Step();
    }

    std::vector<std::string> Received()
    {
        return Env().Evaluate<std::vector<std::string>>("return received");
    }

    std::string small, large;
    test::TempFolder m_dir;
};

TEST_F(PlatformResponseTest, EveryMessageReachesTheCallbackAtTheNextFrame)
{
    engine::NativeMessages::Post({"Platform", "OnMessage", "first"});
    EXPECT_TRUE(Received().empty());
    Step();
    Send("second");
    EXPECT_EQ(Received(), (std::vector<std::string>{"first", "second"}));
    // Removing the callback: messages still arrive, nothing is called.
    Env().Run(
        "Host.Engine.GameObject.Find('Platform'):GetComponent('PlatformResponse'):OnReceiveMessage(nil)",
        "=t");
    Send("third");
    EXPECT_EQ(Received().size(), 2u);
}

TEST_F(PlatformResponseTest, OnlyAWhoAmIMessageInstallsItsKey)
{
    struct Case {
        std::string text;
        int bits; // the key installed afterwards
    };
    const Case cases[] = {
        {"WhoAMI", 1024},                        // no ':' : the callback only
        {"WhoAMI:" + large, 2048},               // the key, after the callback saw the message
        {"WhoAMI:" + small + ":trailing", 1024}, // the second piece only
        {"share ok WhoAMI:" + large, 1024},      // mentions WhoAMI: not a key message
        {"WXShare:ok:WhoAMI:" + large, 1024},    // a forwarded share result
        {"WhoAMI:not a key", 1024},              // refused, logged, the key stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 24));
        Send(c.text);
        EXPECT_EQ(Received().back(), c.text);
        EXPECT_EQ(InstalledKeyBits(), c.bits);
    }
    EXPECT_TRUE(Logged("[PlatformResponse.OnMessage]: "));
}

TEST_F(PlatformResponseTest, TheKeyIsInstalledEvenWhenTheCallbackRaises)
{
    Send("WhoAMI:" + large + ":raise");
    EXPECT_EQ(InstalledKeyBits(), 2048);
    // The callback's error reaches the message delivery, which reports it.
    EXPECT_TRUE(Logged("callback raised on purpose"));
    EXPECT_TRUE(Logged("native message OnMessage to 'Platform'"));
}

TEST_F(PlatformResponseTest, WhoAmIKeyPieces)
{
    EXPECT_EQ(PlatformResponse::WhoAmIKey("WhoAMI:k"), "k");
    EXPECT_EQ(PlatformResponse::WhoAmIKey("WhoAMI:"), "");
    EXPECT_EQ(PlatformResponse::WhoAmIKey("WhoAMI:a:b"), "a");
    EXPECT_EQ(PlatformResponse::WhoAmIKey("WhoAMI"), std::nullopt);
    EXPECT_EQ(PlatformResponse::WhoAmIKey("whoami:k"), std::nullopt);
    EXPECT_EQ(PlatformResponse::WhoAmIKey(" WhoAMI:k"), std::nullopt);
}

} // namespace
} // namespace tilehost::host
