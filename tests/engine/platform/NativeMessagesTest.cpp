/*
 * Checks how text messages addressed to an object and a method are parsed, queued and delivered.
 * `Post` may run on any thread and only queues; `Engine::Step` or a direct `DeliverPending` then
 * hands each message to the receivers on the named object. The fixture owns the engine and
 * collects log entries, since a failed delivery shows up in the log and not as an exception to the
 * caller.
 */
#include "engine/platform/NativeMessages.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/frame/Engine.h"
#include "engine/scene/Behaviour.h"

#include <gtest/gtest.h>

#include <thread>

namespace tilehost::engine {
namespace {

// Takes "OnMessage" (and "Die", which destroys its object); records what came.
class Receiver : public Behaviour, public MessageReceiver {
  public:
    bool ReceiveMessage(std::string_view method, const std::string& text) override
    {
        if (method == "Die") {
            // This runs from inside delivery, so the object goes away while its message is still
            // being handed out.
            GetWorld().DestroyImmediate(&GetGameObject());
            return true;
        }
        if (method != "OnMessage") return false;
        // Recorded before the throw below, so a receiver that fails still shows that the message
        // reached it.
        received.push_back(text);
        if (text == "fail") throw Error("receiver failed on purpose");
        return true;
    }
    std::vector<std::string> received;
};

class NativeMessagesTest : public ::testing::Test {
  protected:
    NativeMessagesTest()
    {
        EngineLog::Instance().SetMainThread(std::this_thread::get_id());
        // The log is shared by the whole process and the callback holds `this`, so the listener
        // must not outlive the fixture.
        m_id = EngineLog::Instance().AddListener([this](const LogEntry& e) { log.push_back(e); });
    }
    // The destructor body runs before the members are destroyed. Nothing that the engine logs
    // while it is torn down can therefore reach `log`, which is destroyed before it.
    ~NativeMessagesTest() override { EngineLog::Instance().RemoveListener(m_id); }

    // Searches the message and the stack trace joined together, so the text may stand in either.
    bool Logged(LogType type, const std::string& text) const
    {
        for (const auto& e : log)
            if (e.type == type && (e.message + e.stackTrace).find(text) != std::string::npos) return true;
        return false;
    }

    Engine engine;
    std::vector<LogEntry> log;

  private:
    EngineLog::ListenerId m_id = 0;
};

TEST_F(NativeMessagesTest, ParsesObjectMethodAndTextWithColonsKept)
{
    // Only the first two colons separate; later ones belong to the text, and a slash is an
    // ordinary part of the object's name.
    const auto m = NativeMessages::Parse("DOV/Platform:OnMessage:WhoAMI:key:rest");
    EXPECT_EQ(m.object, "DOV/Platform");
    EXPECT_EQ(m.method, "OnMessage");
    EXPECT_EQ(m.text, "WhoAMI:key:rest");
    // An empty text is allowed as long as the second colon is there. "A:B" below lacks it and is
    // refused, as are an empty object and an empty method.
    EXPECT_EQ(NativeMessages::Parse("A:B:").text, "");
    for (const char* bad : {"", "A", "A:B", ":B:t", "A::t"})
        EXPECT_THROW(NativeMessages::Parse(bad), Error) << bad;
}

TEST_F(NativeMessagesTest, DeliveredAtTheStartOfTheNextFrameToEveryReceiverOfTheObject)
{
    GameObject& target = engine.GetWorld().CreateGameObject("Platform");
    auto* first = target.AddComponent<Receiver>();
    GameObject& other = engine.GetWorld().CreateGameObject("Other");
    auto* bystander = other.AddComponent<Receiver>();

    // Posted from another thread, as the Java side does.
    std::thread([] { NativeMessages::Post({"Platform", "OnMessage", "hello"}); }).join();
    // The thread was joined first, so "hello" is queued before "second" and the order checked
    // below is certain.
    NativeMessages::Post({"Platform", "OnMessage", "second"});
    EXPECT_TRUE(first->received.empty());
    // A receiver added before the frame also gets the message.
    auto* late = target.AddComponent<Receiver>();
    engine.Step(0.1);
    EXPECT_EQ(first->received, (std::vector<std::string>{"hello", "second"}));
    EXPECT_EQ(late->received, first->received);
    EXPECT_TRUE(bystander->received.empty());
    // A second step must not deliver again: each message leaves the queue once handled.
    engine.Step(0.1);
    EXPECT_EQ(first->received.size(), 2u);
}

TEST_F(NativeMessagesTest, FailuresAreLoggedAndTheRestStillArrive)
{
    GameObject& target = engine.GetWorld().CreateGameObject("Platform");
    auto* first = target.AddComponent<Receiver>();
    auto* second = target.AddComponent<Receiver>();
    NativeMessages::Post({"Platform", "OnMessage", "fail"});
    NativeMessages::Post({"Nobody", "OnMessage", "x"});
    NativeMessages::Post({"Platform", "Unknown", "x"});
    NativeMessages::Post({"Platform", "Die", ""});
    NativeMessages::Post({"Platform", "OnMessage", "after"});
    // The count covers the messages taken from the queue, including the one whose receiver threw
    // and those that found no taker.
    EXPECT_EQ(NativeMessages::DeliverPending(engine.GetWorld()), 5);
    // The first receiver threw on "fail", yet the second still got it: an error ends one
    // receiver's turn, not the delivery.
    EXPECT_EQ(second->received, std::vector<std::string>{"fail"});
    EXPECT_EQ(first->received, std::vector<std::string>{"fail"});
    EXPECT_TRUE(Logged(LogType::Exception, "receiver failed on purpose"));
    EXPECT_TRUE(Logged(LogType::Exception, "native message OnMessage to 'Platform'"));
    EXPECT_TRUE(Logged(LogType::Warning, "no active object 'Nobody'"));
    // A warning rather than an exception: the object was found, but each of its receivers returned
    // false.
    EXPECT_TRUE(
        Logged(LogType::Warning, "native message Unknown to 'Platform': no component has that method"));
    // The first receiver destroyed the object: the second never saw "Die", and "after" found nobody.
    EXPECT_TRUE(Logged(LogType::Warning, "no active object 'Platform'"));
}

} // namespace
} // namespace tilehost::engine
