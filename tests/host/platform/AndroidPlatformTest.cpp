// AndroidPlatform from Lua against the JDK's VM and the stand-in SDK classes compiled with the
// tests (tests/engine/platform/java).
#include "engine/platform/JavaVm.h"
#include "host/HostFixture.h"
#include "host/platform/PlatformResponse.h"

namespace tilehost::host {
namespace {

using ::testing::HasSubstr;

// SetUp skips the test when the Java classes or the VM are absent, so each test body may assume a
// running VM and a bootstrapped script environment.
class AndroidPlatformTest : public tilehost::test::HostFixture {
  protected:
    // Joined to the suffix as adjacent literals at compile time, so TILEHOST_BINARY_DIR has to be
    // a string literal.
    static constexpr const char* kClasses = TILEHOST_BINARY_DIR "/java/tests";

    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, and GoogleTest then leaves out the test body, so nothing
        // below runs without the classes.
        if (!std::filesystem::exists(kClasses))
            GTEST_SKIP() << "no JDK when the tests were built: no Java classes";
        // A Java VM takes its class path when it is created, so the path is set before the first
        // question about the VM.
        engine::JavaVm::SetClassPath(kClasses);
        if (!engine::JavaVm::IsAvailable())
            GTEST_SKIP() << "no Java VM here (scripts/install-deps installs a JDK)";
        WriteBootstrap();
    }

    // Reads what a script left behind, so the scripts below assign their results to globals; a
    // local would be gone when the chunk ends.
    template <class T> T Global(const std::string& name) { return Env().Global<T>(name); }
};

TEST_F(AndroidPlatformTest, TheSdkCallsReachTheStandInClasses)
{
    Env().Run(R"(
        local p = Host.AndroidPlatform()
        version = p:GetApkVersion()
        web = p:HasWebView()
        p:ShareURLToWX("T", "D", "U", "I")
        lastShare = p:GetJavaStaticObject(p:GetJavaClass("com.tallowmere.vimek.sdk.WXInterface"), "lastShare")
    )",
              "=sdk");
    EXPECT_EQ(Global<std::string>("version"), "1.0.7-desktop");
    EXPECT_TRUE(Global<bool>("web"));
    // The call passes title, description, URL and picture, while the recorded text puts the URL
    // first. Four different letters make any swapped argument show.
    EXPECT_EQ(Global<std::string>("lastShare"), "U|T|D|I");
}

TEST_F(AndroidPlatformTest, GenericAccessToClassesObjectsAndTheActivity)
{
    Env().Run(R"(
        local p = Host.AndroidPlatform()
        local sample = p:GetJavaClass("tilehost.test.Sample")
        className = sample.name
        sharedName = p:GetJavaStaticObject(sample, "shared"):Get("name")
        label = p:GetJavaObject(sample, "label")
        fromObject = p:GetJavaObject(p:GetJavaStaticObject(sample, "shared"), "name")
        echoed = p:CallStringApi("tilehost.test.Sample", "echo", {"h\u{E9}llo"})
        nothing = p:CallStringApi("tilehost.test.Sample", "nothing")
        described = sample:CallStatic("describe", {3})
        p:CallVoidApi("tilehost.test.Sample", "describe", {true})
        local list = Host.Engine.JavaClass("java.util.ArrayList"):New()
        list:Call("add", {"a"})
        size = list:Call("size")
        before = p:GetCurrentJavaObject()
        Host.Engine.JavaClass("tilehost.test.TestActivity"):CallStatic("install")
        p:CallSdkApi("login", {"ann", 3})
        lastCall = p:GetCurrentJavaObject():Get("lastCall")
    )",
              "=generic");
    EXPECT_EQ(Global<std::string>("className"), "tilehost.test.Sample");
    EXPECT_EQ(Global<std::string>("sharedName"), "shared");
    EXPECT_EQ(Global<std::string>("label"), "start");
    EXPECT_EQ(Global<std::string>("fromObject"), "shared");
    // U+00E9 is the two bytes C3 A9 in UTF-8, so this checks that a character outside ASCII
    // survives the way into Java and back.
    EXPECT_EQ(Global<std::string>("echoed"), "h\xc3\xa9llo");
    // Both are compared inside Lua because nil has no std::string form to read out.
    EXPECT_TRUE(Env().Evaluate<bool>("return nothing == nil and before == nil"));
    EXPECT_EQ(Global<std::string>("described"), "int 3");
    EXPECT_EQ(Global<int>("size"), 1);
    EXPECT_EQ(Global<std::string>("lastCall"), "login ann 3");
}

TEST_F(AndroidPlatformTest, FailuresReachTheCallingScript)
{
    // Pairs of a call and a piece of the message it must raise. A piece is enough, so the wording
    // around it may change.
    const std::pair<const char*, const char*> cases[] = {
        {"p:CallVoidApi('tilehost.test.Sample', 'fail', {'boom'})", "java.lang.IllegalStateException: boom"},
        {"p:GetJavaClass('no.such.Thing')", "no Java class 'no.such.Thing'"},
        {"p:CallStringApi('tilehost.test.Sample', 'missing')", "no public static method 'missing'"},
        {"p:CallStringApi('tilehost.test.Sample', 'half', {2.0})", "returns no string"},
        {"p:GetJavaStaticObject(p:GetJavaClass('tilehost.test.Sample'), 'counter')", "holds a plain value"},
        {"p:CallSdkApi('login', {'x', 1})", "there is no current Java activity"},
    };
    // A static Java field outlives a single test in the same process, so an activity installed
    // earlier could still be set. Clearing it makes the login case fail as expected in whatever
    // order the tests run.
    Env().Run("Host.Engine.JavaClass('tilehost.engine.Player'):SetStatic('currentActivity', nil)", "=reset");
    for (const auto& [call, message] : cases)
        EXPECT_THAT(ErrorOfRun(std::string("local p = Host.AndroidPlatform() ") + call), HasSubstr(message))
            << call;
}

TEST_F(AndroidPlatformTest, AShareResultComesBackAsANativeMessage)
{
    // The object's name serves as the address: resultObject is set to the same "Platform" further
    // down, and the result is delivered to the object of that name.
    engine->GetWorld().CreateGameObject("Platform").AddComponent<PlatformResponse>();
    Env().Run(R"(
        received = {}
        Host.Engine.GameObject.Find("Platform"):GetComponent("PlatformResponse"):OnReceiveMessage(function(msg)
            received[#received + 1] = msg
        end)
        local p = Host.AndroidPlatform()
        p:GetJavaClass("com.tallowmere.vimek.sdk.WXInterface"):SetStatic("resultObject", "Platform")
        p:ShareURLToWX("T", "D", "https://example.invalid/room/7", "I")
    )",
              "=share");
    // Native messages are handed over during a frame, so the callback has the result only after
    // this step.
    Step();
    EXPECT_EQ(Env().Evaluate<std::vector<std::string>>("return received"),
              std::vector<std::string>{"WXShare:ok:https://example.invalid/room/7"});
}

} // namespace
} // namespace tilehost::host
