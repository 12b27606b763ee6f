// Script modules through the resource manager: update folder before packaged resources,
// deciphering, byte-order marks, and the remote fetch against a local HTTP server.
#include "host/HostFixture.h"

#include "engine/http/LocalServer.h"
#include "host/resources/LoadLuaByWWW.h"

#include <regex>

using namespace tilehost;
using host::Bytes;
using host::ResManager;
using ::testing::HasSubstr;

namespace {
// The cases put a module in place with WriteScript, or point RemotLuaUrl at a LocalServer, and
// read it back through Load. RemotLuaUrl and LoadLuaByWWW::s_clock are static, so they belong to
// the process and not to one fixture object.
class ResManagerTest : public test::HostFixture {
protected:
    // Copying by iterator range keeps zero bytes and turns an empty module into "". Errors from
    // LoadLua pass straight through to the case.
    std::string Load(const std::string& name)
    {
        const Bytes bytes = ResManager::GetInstance()->LoadLua(name);
        return std::string(bytes.begin(), bytes.end());
    }
};

// std::tm counts years from 1900 and months from 0, so 11 is December. FixedTime(7) is 09:05:07 on
// the 22nd, which the address stamp writes with padded fields as 20261222090507.
std::tm FixedTime(int second)
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 22;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = second;
    return t;
}
} // namespace

TEST_F(ResManagerTest, UpdateFolderWinsOverPackagedAndTheMarkIsRemoved)
{
    WriteScript("game.Rules", "return 'packaged'");
    EXPECT_EQ(Load("game.Rules"), "return 'packaged'");
    // The update is written after the packaged copy has been loaded, so a LoadLua that kept its
    // first result would fail here. The escape \xBF stops at the r, which is no hex digit; a
    // script starting with a to f would be drawn into it.
    WriteScript("game.Rules", "\xEF\xBB\xBFreturn 'updated'", /*updateFolder=*/true);
    EXPECT_EQ(Load("game.Rules"), "return 'updated'");
    EXPECT_EQ(ResManager::GetInstance(), ResManager::GetInstance());
    EXPECT_EQ(dov->GetTransform().Find("ResManager")->GetGameObject().Name(), "ResManager");
}

TEST_F(ResManagerTest, EmptyScriptsRunAndMissingOnesAreNotFound)
{
    WriteScript("game.Empty", "");
    EXPECT_EQ(Load("game.Empty"), "");
    // A try block instead of EXPECT_THROW gives access to the message, which must show the dotted
    // name turned into a path.
    try {
        Load("game.Absent");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("LuaScripts/game/Absent.lua"));
    }
}

TEST_F(ResManagerTest, RemoteAddressIsTakenOverLocalFilesWithRetriesAndATimeStamp)
{
    test::LocalServer server;
    WriteScript("game.Rules", "return 'local'");
    host::LoadLuaByWWW::s_clock = [] { return FixedTime(7); };
    // The first three attempts fail; the fourth of at most six succeeds.
    ResManager::RemotLuaUrl = "http://127.0.0.1:" + std::to_string(server.Port()) + "/flaky/3/";
    const std::string script = Load("game.Rules");
    // rfind with position 0 is a prefix test. The server's reply echoes the requested path and the
    // attempt number, here 4 after three failures.
    EXPECT_EQ(script.rfind("return '/flaky/3/LuaScripts/game/Rules.lua?v=20261222090507', 4", 0), 0u) << script;

    // Six failures in a row: nothing arrives and the module is not found.
    ResManager::RemotLuaUrl = "http://127.0.0.1:" + std::to_string(server.Port()) + "/flaky/6/";
    // The local game.Rules still exists, so the throw also shows that a failed fetch does not fall
    // back to it.
    EXPECT_THROW(Load("game.Rules"), Error);
    host::LoadLuaByWWW::s_clock = [] {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local;
    };
}

TEST_F(ResManagerTest, RemoteScriptsRunInTheEnvironmentUndeciphered)
{
    test::LocalServer server;
    WriteBootstrap();
    Env(); // booted from the local, enciphered bootstrap
    // Set only after booting, because from here on modules come from the server. Its reply is
    // plain text, which deciphering would ruin.
    ResManager::RemotLuaUrl = "http://localhost:" + std::to_string(server.Port()) + "/flaky/0/";
    EXPECT_THAT(Env().Evaluate<std::string>("return (require('game.Remote'))"),
                HasSubstr("/flaky/0/LuaScripts/game/Remote.lua?v="));
}

TEST_F(ResManagerTest, DownloadedCodeComesOnlyOverHttpsOrFromLoopback)
{
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://scripts.example.com/LuaScripts/a.lua", true},
        {"http://127.0.0.1:8000/a.lua", true},
        {"http://localhost/a.lua", true},
        {"http://[::1]:8000/a.lua", true},
        {"http://192.168.1.10/a.lua", false},
        {"http://scripts.example.com/a.lua", false},
        {"http://127.0.0.1.evil.example/a.lua", false},
        {"ftp://127.0.0.1/a.lua", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& c : cases) {
        if (c.allowed) EXPECT_NO_THROW(host::LoadLuaByWWW::CheckAllowed(c.url)) << c.url;
        else EXPECT_THROW(host::LoadLuaByWWW::CheckAllowed(c.url), Error) << c.url;
    }
    ResManager::RemotLuaUrl = "http://10.1.2.3/";
    EXPECT_THROW(Load("game.Rules"), Error);
    // The expected text ends at ?v= because the digits after it depend on the clock.
    EXPECT_TRUE(Logged("[LoadLuaByWWW.StarLoad]: remote script address 'http://10.1.2.3/LuaScripts/game/Rules.lua?v="));
}

TEST(LoadLuaByWWW, AddressCarriesFourteenDigitsOfLocalTime)
{
    // The constructor alone adds the stamp: four digits of year and five fields of two make
    // fourteen. regex_match covers the whole address, so an extra digit fails.
    host::LoadLuaByWWW load("https://h/x.lua");
    EXPECT_TRUE(std::regex_match(load.Address(), std::regex(R"(https://h/x\.lua\?v=\d{14})"))) << load.Address();
}
