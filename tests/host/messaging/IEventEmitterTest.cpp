/*
 * Tests the emitter that keeps one typed event under each name. The first listener fixes a name's
 * kind, and later registrations, removals and emits must agree with it until the emitter is
 * cleared. Further tests cover the conversion of arguments for the listener kinds, removal by
 * owner across names, clearing in the middle of an emit, the parameter dictionary and the shared
 * process-wide emitter.
 */
#include "host/messaging/IEventEmitter.h"
#include "host/messaging/EventCenter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tilehost::host;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Gives two bound methods of different signatures, so that one object can be registered under
// names of different kinds.
struct Owner {
    std::vector<std::string>* calls;
    std::string name;
    void OnString(const std::string& s) { calls->push_back(name + ":" + s); }
    void OnVoid() { calls->push_back(name); }
};

} // namespace

TEST(IEventEmitter, UnsubscribedNameIsDroppedAndRemovalOfUnknownNamesDoesNothing)
{
    IEventEmitter em;
    EXPECT_NO_THROW(em.Emit("nobody", {std::any(1)}));
    em.RemoveListener("nobody", VoidListener(Callable<>::Make([] {})));
    em.RemoveAllListeners("nobody");
    // Neither the emit nor the removals created an entry for the name.
    EXPECT_EQ(em.Find("nobody"), nullptr);
}

TEST(IEventEmitter, NameKeepsTheKindOfItsFirstListenerUntilClear)
{
    IEventEmitter em;
    std::vector<std::string> got;
    auto onString = Callable<std::string>::Make([&](const std::string& s) { got.push_back(s); });
    auto onInt = Callable<std::int32_t>::Make([&](std::int32_t n) { got.push_back(std::to_string(n)); });
    em.On("e", onString);
    EXPECT_THROW(em.On("e", onInt), EventTypeError);
    EXPECT_THROW(em.Once("e", onInt), EventTypeError);
    // Even a removal that could not match anything is refused when the kind differs, rather than
    // ignored.
    EXPECT_THROW(em.RemoveListener("e", onInt), EventTypeError);
    EXPECT_THROW(em.Emit("e", {std::any(5)}), EventTypeError);
    em.Emit("e", {std::any(std::string("hi"))});

    em.RemoveAllListeners("e");
    // The argument has the right kind and the list is empty, so the text reaches nobody and
    // nothing is thrown.
    em.Emit("e", {std::any(std::string("lost"))});
    EXPECT_THROW(em.On("e", onInt), EventTypeError); // the entry kept its kind

    // Clear drops the entry itself, not just its listeners, so the name can take a new kind.
    em.Clear();
    em.On("e", onInt);
    // The plain and the once listener both get 3 and only the plain one gets 4, hence "3", "3",
    // "4".
    em.Once("e", onInt);
    em.Emit("e", {std::any(3)});
    em.Emit("e", {std::any(4)});
    EXPECT_THAT(got, ElementsAre("hi", "3", "3", "4"));
}

TEST(IEventEmitter, EveryListenerKindGetsItsArgument)
{
    IEventEmitter em;
    std::vector<std::string> got;
    auto params = std::make_shared<EventParams>();
    params->Set("k", std::any(std::string("v")));
    auto json = std::make_shared<rapidjson::Document>();
    json->Parse(R"({"route":"onChat"})");
    em.On("p", ParamsListener(Callable<EventParamsPtr>::Make([&](const EventParamsPtr& p) {
              got.push_back(p ? std::any_cast<std::string>(p->Get("k")) : "null");
          })));
    em.On("v", VoidListener(Callable<>::Make([&] { got.push_back("void"); })));
    em.On("o", SceneObjectListener(Callable<SceneObject>::Make(
                   [&](const SceneObject& o) { got.push_back(o.IsEmpty() ? "no object" : "object"); })));
    em.On("j", JsonListener(Callable<JsonObject>::Make(
                   [&](const JsonObject& j) { got.push_back((*j)["route"].GetString()); })));
    em.Emit("p", {std::any(params)});
    // A missing argument reaches the listener as a null pointer, so a listener of this kind has to
    // test for it.
    em.Emit("p");
    em.Emit("v");
    // An empty std::any becomes an empty scene object rather than a type error.
    em.Emit("o", {std::any()});
    em.Emit("j", {std::any(json)});
    EXPECT_THAT(got, ElementsAre("v", "null", "void", "no object", "onChat"));
}

TEST(IEventEmitter, RemoveAllListenersByObjReachesEveryName)
{
    IEventEmitter em;
    std::vector<std::string> calls;
    Owner o{&calls, "o"}, p{&calls, "p"};
    em.On("s", StringListener(Callable<std::string>::Bind(&o, &Owner::OnString)));
    em.On("s", StringListener(Callable<std::string>::Bind(&p, &Owner::OnString)));
    em.Once("v", VoidListener(Callable<>::Bind(&o, &Owner::OnVoid)));
    em.On("v", VoidListener(Callable<>::Bind(&p, &Owner::OnVoid)));
    // Takes o's plain listener under "s" and its once listener under "v", while p's entries under
    // the same names stay.
    em.RemoveAllListenersByObj(&o);
    em.Emit("s", {std::any(std::string("x"))});
    em.Emit("v");
    EXPECT_THAT(calls, ElementsAre("p:x", "p"));
}

TEST(IEventEmitter, ListenerMayClearTheEmitterDuringItsOwnEmit)
{
    IEventEmitter em;
    int calls = 0;
    em.On("e", VoidListener(Callable<>::Make([&] {
              ++calls;
              // Destroys the entry whose event is being emitted. The running pass must therefore
              // keep its list alive by itself.
              em.Clear();
          })));
    em.On("e", VoidListener(Callable<>::Make([&] { ++calls; })));
    em.Emit("e");
    EXPECT_EQ(calls, 2); // the pass finishes on the list it started with
    // The clear did take effect: the name is gone once the pass is over.
    EXPECT_EQ(em.Find("e"), nullptr);
}

TEST(EventParams, MissingKeysAreNoneAndASuppliedDictionaryIsShared)
{
    EventParams fresh;
    EXPECT_FALSE(fresh.Get("never").has_value());
    fresh.Set(std::int64_t{1}, std::any(10));
    // Setting a key again replaces its value.
    fresh.Set(std::int64_t{1}, std::any(11));
    EXPECT_EQ(std::any_cast<int>(fresh.Get(std::int64_t{1})), 11);
    EXPECT_FALSE(fresh.Get(1.0).has_value()); // another key type is another key

    auto dict = std::make_shared<EventParams::Dictionary>();
    EventParams shared(dict);
    // Writes go straight into the caller's dictionary, as the next line reads back from it.
    shared.Set(std::string("a"), std::any(1));
    EXPECT_EQ(std::any_cast<int>(dict->at(std::string("a"))), 1);
    std::string key = "a";
    EXPECT_TRUE(shared.Get(key).has_value()); // strings compare by content
    // A null dictionary is refused on construction, not at the first access.
    EXPECT_THROW(EventParams(nullptr), tilehost::Error);
}

TEST(EventCenter, IsOneProcessWideEmitterDroppedWithTheOtherSingletons)
{
    auto center = EventCenter::GetInstance();
    EXPECT_EQ(center, EventCenter::GetInstance());
    int calls = 0;
    center->On("e", VoidListener(Callable<>::Make([&] { ++calls; })));
    EventCenter::GetInstance()->Emit("e");
    SingletonManager::DestroyAllSingleton();
    EXPECT_NE(EventCenter::GetInstance(), center);
    // The listener stayed with the old instance, so this emit reaches nobody and the count remains
    // 1.
    EventCenter::GetInstance()->Emit("e");
    EXPECT_EQ(calls, 1);
}
