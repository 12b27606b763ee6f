/*
 * Drives the bridge between C++ and a real Java VM in both directions. From C++, a class is looked
 * up by its dotted name, and fields, constructors and methods are reached through it or through a
 * `JavaRef`, with values crossing as variants that the tests unpack with `std::get`. Failures come
 * back as `Error`, whose text is checked. From Java, a message sent on another thread reaches a
 * component at the engine's next step.
 */
#include "engine/core/Error.h"
#include "engine/frame/Engine.h"
#include "engine/platform/JavaObject.h"
#include "engine/platform/JavaVm.h"
#include "engine/platform/NativeMessages.h"
#include "engine/scene/Behaviour.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace tilehost::engine {
namespace {

using ::testing::HasSubstr;

// Against the JDK's own VM and the Java classes under java/, compiled with the tests.
class JavaInteropTest : public ::testing::Test {
  protected:
    static constexpr const char* kClasses = TILEHOST_BINARY_DIR "/java/tests";

    // The class path is set before the VM is asked for, because a Java VM takes its class path
    // when it is created. A skip here also keeps the test body from running, so no test meets a
    // null `sample`.
    void SetUp() override
    {
        if (!std::filesystem::exists(kClasses))
            GTEST_SKIP() << "no JDK when the tests were built: no Java classes";
        JavaVm::SetClassPath(kClasses);
        if (!JavaVm::IsAvailable()) GTEST_SKIP() << "no Java VM here (scripts/install-deps installs a JDK)";
        sample = JavaClass::Find("tilehost.test.Sample");
    }

    // Returns the text of the `Error` that the call throws. A call that throws nothing is recorded
    // as a failure and yields an empty string, so the caller's substring check fails as well.
    std::string ErrorOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const Error& e) {
            return e.what();
        }
        ADD_FAILURE() << "no error";
        return {};
    }

    std::shared_ptr<JavaClass> sample;
};

// The writes go to Java statics and to the object behind `shared`, not to a copy made for this
// test, so other tests should not count on the initial values.
TEST_F(JavaInteropTest, StaticAndInstanceFields)
{
    EXPECT_EQ(sample->Name(), "tilehost.test.Sample");
    sample->SetStatic("counter", std::int64_t{41});
    EXPECT_EQ(std::get<std::int64_t>(sample->GetStatic("counter")), 41);
    sample->SetStatic("label", std::string("changed"));
    EXPECT_EQ(std::get<std::string>(sample->GetStatic("label")), "changed");

    const JavaRef shared = std::get<JavaRef>(sample->GetStatic("shared"));
    EXPECT_EQ(shared->ClassName(), "tilehost.test.Sample");
    EXPECT_EQ(std::get<std::string>(shared->Get("name")), "shared");
    shared->Set("count", std::int64_t{3});
    shared->Set("ratio", 0.25);
    shared->Set("flag", true);
    // An empty variant stands for Java's null, on the way in here and on the way out below.
    shared->Set("name", std::monostate{});
    EXPECT_EQ(std::get<std::int64_t>(shared->Get("count")), 3);
    EXPECT_EQ(std::get<double>(shared->Get("ratio")), 0.25);
    EXPECT_TRUE(std::get<bool>(shared->Get("flag")));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(shared->Get("name")));

    EXPECT_THAT(ErrorOf([&] { shared->Set("count", std::string("three")); }),
                HasSubstr("int cannot take string"));
    // 1 << 40 is 1099511627776, beyond the int maximum of 2147483647. The value is refused instead
    // of being cut to its low 32 bits.
    EXPECT_THAT(ErrorOf([&] { shared->Set("count", std::int64_t{1} << 40); }),
                HasSubstr("int cannot take integer"));
    EXPECT_THAT(ErrorOf([&] { sample->GetStatic("missing"); }),
                HasSubstr("no public field 'missing' in Java class tilehost.test.Sample"));
    // `name` does exist, as the instance field read above, so the message differs from the one for
    // a missing field.
    EXPECT_THAT(ErrorOf([&] { sample->GetStatic("name"); }),
                HasSubstr("field 'name' of Java class tilehost.test.Sample is not static"));
}

TEST_F(JavaInteropTest, OverloadsAreChosenByTheArgumentTypes)
{
    const JavaRef named = sample->New({std::string("arg")});
    // The size of an integer counts as well as its type: 5 fits Java's int and takes that
    // overload, while 1 << 40 does not fit and takes long.
    const std::pair<JavaArgs, std::string> cases[] = {
        {{std::int64_t{5}}, "int 5"}, {{std::int64_t{1} << 40}, "long 1099511627776"},
        {{2.5}, "double 2.5"},        {{std::string("x")}, "string x"},
        {{true}, "boolean true"},     {{named}, "sample arg"},
    };
    for (const auto& [args, expected] : cases)
        EXPECT_EQ(std::get<std::string>(sample->CallStatic("describe", args)), expected);
    // nil fits both reference overloads.
    EXPECT_THAT(ErrorOf([&] { sample->CallStatic("describe", {std::monostate{}}); }),
                HasSubstr("is ambiguous"));
    // An empty argument list matches no overload, and the message spells out the argument types it
    // looked for, here `()`.
    EXPECT_THAT(ErrorOf([&] { sample->CallStatic("describe", {}); }),
                HasSubstr("no public static method 'describe' of Java class tilehost.test.Sample takes ()"));
    EXPECT_EQ(std::get<double>(sample->CallStatic("half", {3.0})), 1.5);
}

TEST_F(JavaInteropTest, ObjectsResultsAndText)
{
    const JavaRef made = std::get<JavaRef>(sample->CallStatic("make", {std::string("maker")}));
    EXPECT_EQ(std::get<std::string>(made->Call("greet", {std::string("you")})), "hello you from maker");
    EXPECT_EQ(std::get<std::int64_t>(made->Get("count")), 1);
    EXPECT_EQ(made->ToString(), "Sample(maker)");
    EXPECT_EQ(std::get<std::string>(sample->New({})->Get("name")), "unnamed");
    // A call that has no value to give back yields the empty variant, not an error.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(sample->CallStatic("nothing", {})));
    // Text crosses as UTF-16: NUL and characters beyond U+FFFF survive.
    const std::string text("caf\xc3\xa9 \0 \xf0\x9f\x80\x84 end", 17);
    // The length of 17 is given because a plain literal would stop at the NUL. The visible text is
    // 16 bytes (3 + 2 for the accented letter, 3 for the NUL and its spaces, 4 for the tile, 4 for
    // the end), and the 17th is the literal's own terminator, so a trailing NUL must survive too.
    EXPECT_EQ(std::get<std::string>(sample->CallStatic("echo", {text})), text);
    // The byte 0xff occurs nowhere in valid UTF-8, so the text is refused rather than altered.
    EXPECT_THAT(ErrorOf([&] { sample->CallStatic("echo", {std::string("\xff")}); }),
                HasSubstr("not valid UTF-8"));
}

TEST_F(JavaInteropTest, JavaExceptionsAndMissingClassesBecomeErrors)
{
    EXPECT_THAT(
        ErrorOf([&] { sample->CallStatic("fail", {std::string("on purpose")}); }),
        HasSubstr("Java method tilehost.test.Sample.fail: java.lang.IllegalStateException: on purpose"));
    // The lookup takes dots, but the VM's own message shows the name with slashes, the form JNI
    // uses.
    EXPECT_THAT(
        ErrorOf([] { JavaClass::Find("tilehost.test.Missing"); }),
        HasSubstr(
            "no Java class 'tilehost.test.Missing': java.lang.NoClassDefFoundError: tilehost/test/Missing"));
    // Nothing is left pending: the next calls work.
    EXPECT_EQ(std::get<std::string>(sample->CallStatic("echo", {std::string("still")})), "still");
}

class Receiver : public Behaviour, public MessageReceiver {
  public:
    // Returning false for other method names tells the sender that this component does not have
    // the method.
    bool ReceiveMessage(std::string_view method, const std::string& text) override
    {
        if (method != "OnMessage") return false;
        received.push_back(text);
        return true;
    }
    std::vector<std::string> received;
};

TEST_F(JavaInteropTest, JavaThreadsSendNativeMessagesThroughThePlayerClass)
{
    Engine engine;
    auto* receiver = engine.GetWorld().CreateGameObject("Platform").AddComponent<Receiver>();
    const auto activity = JavaClass::Find("tilehost.test.TestActivity");
    activity->CallStatic("sendFromThread",
                         {std::string("Platform"), std::string("OnMessage"), std::string("from Java")});
    // The message waits in a queue although the Java call has returned. The check after the step
    // also relies on `sendFromThread` having posted by then.
    EXPECT_TRUE(receiver->received.empty());
    engine.Step(0.1);
    EXPECT_EQ(receiver->received, std::vector<std::string>{"from Java"});

    // The current activity is the player class's static field.
    const JavaRef installed = std::get<JavaRef>(activity->CallStatic("install", {}));
    // `installed` and `current` are two references reached by different ways. The call goes
    // through one and its effect is read through the other, which shows that both lead to the same
    // Java object.
    const JavaRef current =
        std::get<JavaRef>(JavaClass::Find(JavaVm::kPlayerClass)->GetStatic("currentActivity"));
    current->Call("login", {std::string("ann"), std::int64_t{3}});
    EXPECT_EQ(std::get<std::string>(installed->Get("lastCall")), "login ann 3");
}

// Only where there is no VM (a build without a JDK, a machine without libjvm).
TEST(JavaUnavailable, EveryCallSaysSoInsteadOfCrashing)
{
    // The opposite of the fixture's condition, which is why this test does not use the fixture.
    if (JavaVm::IsAvailable()) GTEST_SKIP() << "a Java VM is available here";
    try {
        JavaClass::Find("java.lang.String");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        // Compares the whole message, not a part of it as the tests above do.
        EXPECT_STREQ(e.what(), JavaVm::kUnavailable);
    }
}

} // namespace
} // namespace tilehost::engine
