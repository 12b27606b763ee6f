/*
 * Tests the message queue: Notify stores a named message and Update later delivers it to the
 * callbacks subscribed to that name. Most tests record deliveries in a Recorder and pump by hand,
 * which makes the steps visible: messages posted during a dispatch wait in a separate list until a
 * step with nothing to deliver promotes them. Others cover Reset, failing or dead callbacks, and
 * posting from other threads. The last one lets an engine component do the pumping.
 */
#include "host/messaging/NotificationManager.h"

#include "LogCapture.h"
#include "engine/frame/Engine.h"
#include "host/messaging/MainComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace tilehost::host::PLOV {
// A record type named after itself.
struct GunFired : MessageObject {
    // Hands its own type up, because a base constructor cannot see the derived class. The record
    // is then named "PLOV.GunFired".
    GunFired() : MessageObject(typeid(GunFired)) {}
};
} // namespace tilehost::host::PLOV

using namespace tilehost::host;
using namespace tilehost::host::PLOV;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using tilehost::host::test::LogCapture;

namespace notify_test {

using MsgCallback = NotificationManager::MsgCallback;

// Records every message it is given, as "<name>" or "<name>=<int payload>".
struct Recorder {
    std::vector<std::string> seen;
    // Raw payloads, at the same index as the text in seen.
    std::vector<std::any> values;
    void OnMsg(const MessageObject& m)
    {
        // The pointer form of any_cast gives null instead of throwing when the payload is not an
        // int, so such messages are recorded by name alone.
        const int* v = std::any_cast<int>(&m.MsgValue);
        seen.push_back(v ? m.MsgName + "=" + std::to_string(*v) : m.MsgName);
        values.push_back(m.MsgValue);
    }
    // The text "OnMsg" is only a label for listings. Equality ignores it, as the subscription
    // tests rely on.
    MsgCallback Callback() { return MsgCallback::Bind(this, &Recorder::OnMsg, "OnMsg"); }
};

} // namespace notify_test

using namespace notify_test;

TEST(MessageObject, ParameterlessRecordIsNamedAfterItsType)
{
    EXPECT_EQ(MessageObject().MsgName, "PLOV.MessageObject");
    EXPECT_FALSE(MessageObject().MsgValue.has_value());
    EXPECT_EQ(GunFired().MsgName, "PLOV.GunFired");
}

TEST(NotificationManager, PayloadIsTheSingleArgumentOrTheList)
{
    NotificationManager nm;
    Recorder r;
    nm.Subscribe("x", r.Callback());
    nm.Notify("x", 5);
    // Two or more arguments arrive packed in one ObjectList.
    nm.Notify("x", 1, 2);
    nm.Notify("x");
    // Differs from passing no argument: nullopt gives a message without a payload, no argument
    // gives an empty list.
    nm.Notify("x", std::nullopt);
    nm.Update();
    ASSERT_EQ(r.values.size(), 4u);
    EXPECT_EQ(std::any_cast<int>(r.values[0]), 5);
    auto two = std::any_cast<ObjectList>(r.values[1]);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(std::any_cast<int>(two[1]), 2);
    EXPECT_TRUE(std::any_cast<ObjectList>(r.values[2]).empty());
    EXPECT_FALSE(r.values[3].has_value());
}

TEST(NotificationManager, NameNobodySubscribedToIsDroppedSilently)
{
    LogCapture log;
    NotificationManager nm;
    Recorder r;
    // The name is checked when the message is posted, so a subscriber has to exist before Notify.
    nm.Notify("x", 5);
    nm.Subscribe("x", r.Callback()); // too late: nothing was queued
    nm.Update();
    // A second step would bring out a message that the first had only promoted.
    nm.Update();
    EXPECT_TRUE(r.seen.empty());
    EXPECT_TRUE(log.entries.empty());
}

TEST(NotificationManager, EqualCallbacksAreSubscribedOnceAndUnsubscribedByEquality)
{
    NotificationManager nm;
    Recorder r;
    nm.Subscribe("x", r.Callback());
    nm.Subscribe("x", MsgCallback::Bind(&r, &Recorder::OnMsg)); // same method, same object
    nm.Notify("x", 1);
    nm.Update();
    EXPECT_THAT(r.seen, ElementsAre("x=1"));
    // The listing gives the name with its number of callbacks, then one indented line per callback
    // with its label and the type it is bound to. The count of 1 shows that the second Subscribe
    // added nothing.
    EXPECT_EQ(nm.PrintMsg(), "x:1\n\tOnMsg--notify_test::Recorder\n");

    // Unsubscribing every callback keeps the name: accepted, delivered to nobody, no log.
    LogCapture log;
    nm.UnSubscribe("x", MsgCallback::Bind(&r, &Recorder::OnMsg));
    nm.Notify("x", 2);
    nm.Update();
    EXPECT_THAT(r.seen, ElementsAre("x=1"));
    EXPECT_TRUE(log.entries.empty());
    // A name without callbacks is still known to Notify but left out of the listing.
    EXPECT_EQ(nm.PrintMsg(), "");
}

TEST(NotificationManager, ThrowingCallbackIsLoggedAndTheOthersStillRun)
{
    LogCapture log;
    NotificationManager nm;
    Recorder r;
    // Subscribed first, so the recorder's callback can run only if the dispatch goes on after the
    // exception.
    nm.Subscribe("x", MsgCallback::Make([](const MessageObject&) { throw std::runtime_error("bad shot"); }));
    nm.Subscribe("x", MsgCallback()); // an empty slot is skipped
    nm.Subscribe("x", r.Callback());
    nm.Notify("x", 1);
    nm.Notify("x", 2);
    nm.Update();
    EXPECT_THAT(r.seen, ElementsAre("x=1", "x=2"));
    // Two messages each made the callback throw once, hence two entries.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].type, tilehost::engine::LogType::Error);
    EXPECT_THAT(log.entries[0].message, StartsWith("CallbackError:x : std::runtime_error: bad shot"));
}

TEST(NotificationManager, NotifyDuringDispatchWaitsForAPromoteStepThenADelivery)
{
    NotificationManager nm;
    Recorder r;
    nm.Subscribe("y", r.Callback());
    // Step 1 delivers x and puts the first y on the waiting list. Step 2 delivers the second x,
    // which adds another y. Step 3 has nothing to deliver and moves both over, and step 4 delivers
    // them.
    nm.Subscribe("x", MsgCallback::Make([&](const MessageObject&) { nm.Notify("y", 7); }));
    nm.Notify("x");
    nm.Update();    // delivers x, which posts y
    nm.Notify("x"); // outside a dispatch: pending, so the next step dispatches instead of promoting
    nm.Update();
    nm.Update(); // promotes both y
    EXPECT_TRUE(r.seen.empty());
    nm.Update();
    EXPECT_THAT(r.seen, ElementsAre("y=7", "y=7"));
}

TEST(NotificationManager, CallbackSubscribedDuringDispatchGetsTheCurrentMessage)
{
    NotificationManager nm;
    Recorder r;
    bool added = false;
    nm.Subscribe("x", MsgCallback::Make([&](const MessageObject&) {
                     if (!added) nm.Subscribe("x", r.Callback());
                     added = true;
                 }));
    nm.Notify("x", 3);
    nm.Update();
    // The dispatch reaches callbacks appended while it runs, so the recorder sees the message that
    // caused its subscription.
    EXPECT_THAT(r.seen, ElementsAre("x=3"));
}

TEST(NotificationManager, ResetKeepsUnderscoreNamesAndReportsDeletedOnes)
{
    LogCapture log;
    NotificationManager nm;
    Recorder r;
    nm.Subscribe("x", r.Callback());
    nm.Subscribe("_life", r.Callback());
    nm.Notify("x", 1);
    nm.Notify("_life", 2);
    // Removes the subscriptions whose names do not start with an underscore, but leaves queued
    // messages in place. The queued x therefore finds no entry on delivery and is reported.
    nm.Reset();
    nm.Update();
    EXPECT_THAT(r.seen, ElementsAre("_life=2"));
    EXPECT_THAT(log.Messages(), ElementsAre("MSG_ALREADY_DELETED:x"));
    EXPECT_EQ(log.entries[0].type, tilehost::engine::LogType::Log);
    nm.Notify("x", 3); // no entry any more: dropped
    nm.Notify("_life", 4);
    nm.Update();
    EXPECT_THAT(r.seen, ElementsAre("_life=2", "_life=4"));
}

TEST(NotificationManager, ResetOrUpdateFromInsideACallbackNeitherCrashesNorLosesTheRest)
{
    LogCapture log;
    NotificationManager nm;
    Recorder r;
    // The first x is under way when its entry disappears, so the recorder behind it is skipped
    // without a log line. The second x finds no entry and gives the single report, and _y is still
    // delivered.
    nm.Subscribe("x", MsgCallback::Make([&](const MessageObject&) {
                     EXPECT_THROW(nm.Update(), tilehost::Error); // a nested pump is refused
                     nm.Reset();                                 // drops x while its list is being walked
                 }));
    nm.Subscribe("x", r.Callback());
    nm.Subscribe("_y", r.Callback());
    nm.Notify("x", 1);
    nm.Notify("x", 2);
    nm.Notify("_y", 3);
    nm.Update();
    EXPECT_THAT(r.seen, ElementsAre("_y=3"));
    EXPECT_THAT(log.Messages(), ElementsAre("MSG_ALREADY_DELETED:x"));
}

TEST(NotificationManager, CallbackWhoseEnvironmentIsGoneIsDroppedWithOneLine)
{
    LogCapture log;
    NotificationManager nm;
    bool alive = false, called = false;
    CallableId id;
    id.function[0] = 42;
    // The liveness test reads alive, which stays false, so the first delivery must drop the
    // callback without calling it.
    nm.Subscribe("x", MsgCallback([&](const MessageObject&) { called = true; }, id, "OnScript", "",
                                  [&] { return alive; }));
    Recorder r;
    nm.Subscribe("x", r.Callback()); // moves into the dropped callback's slot
    // Dropping the dead callback moves the recorder into its slot. A walk that then stepped on
    // would skip the recorder for this message, and "x=1" would be missing.
    nm.Notify("x", 1);
    nm.Update();
    nm.Notify("x", 2);
    nm.Update();
    EXPECT_FALSE(called);
    EXPECT_THAT(r.seen, ElementsAre("x=1", "x=2"));
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_THAT(log.entries[0].message, HasSubstr("OnScript"));
}

TEST(NotificationManager, NotifyFromFourThreadsIsAllDeliveredOnTheMainThread)
{
    NotificationManager nm;
    const auto mainThread = std::this_thread::get_id();
    constexpr int kPerThread = 2000;
    // The last number seen from each poster. Starting at -1 lets the first message, 0, pass the
    // test for last + 1.
    std::vector<int> last(4, -1);
    int delivered = 0;
    bool inOrder = true, onMain = true;
    nm.Subscribe("n", MsgCallback::Make([&](const MessageObject& m) {
                     auto pair = std::any_cast<ObjectList>(m.MsgValue);
                     int t = std::any_cast<int>(pair[0]), k = std::any_cast<int>(pair[1]);
                     inOrder = inOrder && k == last[t] + 1;
                     onMain = onMain && std::this_thread::get_id() == mainThread;
                     last[t] = k;
                     ++delivered;
                 }));
    std::atomic<int> running{4};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&, t] {
            for (int k = 0; k < kPerThread; ++k)
                nm.Notify("n", t, k);
            --running;
        });
    while (running > 0)
        nm.Update();
    for (auto& p : posters)
        p.join();
    // After the join, messages may be left both in the queue and on the waiting list. Delivering,
    // promoting and delivering again takes up to three steps.
    nm.Update();
    nm.Update();
    nm.Update();
    EXPECT_EQ(delivered, 4 * kPerThread);
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(onMain);
}

TEST(NotificationManager, ResetAndListingWhileAnotherThreadPostsAreSafe)
{
    NotificationManager nm;
    int kept = 0;
    nm.Subscribe("_kept", MsgCallback::Make([&](const MessageObject&) { ++kept; }));
    std::atomic<bool> done{false};
    std::thread poster([&] {
        for (int k = 0; k < 2000; ++k) {
            nm.Notify("_kept");
            nm.Notify("dropped");
        }
        done = true;
    });
    while (!done) {
        // Has to be repeated in each round because the Reset below removes it.
        nm.Subscribe("dropped", MsgCallback::Make([](const MessageObject&) {}));
        nm.Reset();
        // Read straight after Reset, so only the underscore name may be listed, whatever the other
        // thread posts.
        EXPECT_EQ(nm.PrintMsg(), "_kept:1\n\tlambda--\n");
        nm.Update();
    }
    poster.join();
    for (int k = 0; k < 3; ++k)
        nm.Update();
    // None of the posts under the underscore name may be lost to the resets running alongside.
    EXPECT_EQ(kept, 2000);
}

TEST(MainComponent, InitialisesAndPumpsTheQueueOncePerFrame)
{
    tilehost::engine::Engine engine;
    RegisterMessagingComponents(engine.GetWorld().Registry());
    engine.GetWorld().CreateGameObject("Boot").AddComponent("main");
    auto nm = NotificationManager::Instance();
    Recorder r;
    nm->Subscribe("frame", r.Callback());
    nm->Notify("frame", 1);
    EXPECT_TRUE(r.seen.empty());
    // A single frame is enough to deliver the message, with no direct call to Update.
    engine.Step(1.0 / 60);
    EXPECT_THAT(r.seen, ElementsAre("frame=1"));
    // The manager outlives this test while the recorder is a local object, so its callback must be
    // removed before it goes.
    nm->UnSubscribe("frame", r.Callback());
}
