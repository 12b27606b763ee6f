/*
 * Drives the typed event list through plain and once-only registration, removal and emission, and
 * through passes in which a listener changes the list, throws or has lost its environment. In the
 * fixture, listeners bound to small named objects append to one shared vector, so an expected list
 * of names is also the expected calling order. Later tests reach the same event through its
 * untyped interface, with arguments boxed in std::any, and from several threads while the main
 * thread keeps emitting.
 */
#include "host/messaging/EventAction.h"

#include "LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace tilehost::host;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using tilehost::host::test::LogCapture;

namespace {

using Calls = std::vector<std::string>;
using IntEvent = EventAction<int>;
using IntCallable = Callable<int>;

// An object whose methods are listeners bound to it.
struct Named {
    std::string name;
    // Not owned. It points at the fixture's vector, which is declared before these objects and so
    // outlives them.
    Calls* calls;
    void Hit(const int&) { calls->push_back(name); }
    void Other(const int&) { calls->push_back(name + "'"); }
    // Builds a new callable on each call. Removal with a second one still finds the first, because
    // callables bound to the same object and method compare equal.
    IntCallable HitListener() { return IntCallable::Bind(this, &Named::Hit); }
    IntCallable OtherListener() { return IntCallable::Bind(this, &Named::Other); }
};

struct EventActionTest : ::testing::Test {
    Calls calls;
    IntEvent ev;
    Named a{"a", &calls}, b{"b", &calls}, c{"c", &calls};

    // Emits once, returns the names that ran and leaves the vector empty, so successive emits can
    // be checked separately.
    Calls EmitAndTake(int value = 0)
    {
        ev.Emit(value);
        return std::exchange(calls, {});
    }
};

} // namespace

TEST_F(EventActionTest, DuplicatesRunTwiceAndRemovalTakesOneOccurrence)
{
    ev.On(a.HitListener());
    ev.On(a.HitListener());
    EXPECT_THAT(EmitAndTake(), ElementsAre("a", "a"));
    // The event holds a twice. One removal takes one entry, so the next emit gives a single "a".
    ev.RemoveListener(a.HitListener());
    EXPECT_THAT(EmitAndTake(), ElementsAre("a"));
    ev.RemoveListener(b.HitListener()); // not there: nothing changes
    ev.On(IntCallable());               // none: nothing added
    EXPECT_EQ(ev.Count(), 1u);
}

TEST_F(EventActionTest, OnceRegistrations)
{
    // The two lists are the calls expected from two emits in a row; a once-registration that runs
    // shows up in the first only.
    struct Case {
        const char* what;
        std::function<void(EventActionTest&)> setup;
        Calls first, second;
    };
    const Case cases[] = {
        {"once runs once", [](EventActionTest& t) { t.ev.Once(t.a.HitListener()); }, {"a"}, {}},
        {"removed before any emit",
         [](EventActionTest& t) {
             t.ev.Once(t.a.HitListener());
             t.ev.RemoveListener(t.a.HitListener());
         },
         {},
         {}},
        {"removal takes the once-registration before the plain one",
         [](EventActionTest& t) {
             t.ev.On(t.a.HitListener());
             t.ev.Once(t.a.HitListener());
             // Both entries match. Since the once-registration is the one taken, the plain one
             // answers both emits; had the plain one gone, the second emit would call nobody.
             t.ev.RemoveListener(t.a.HitListener());
         },
         {"a"},
         {"a"}},
        {"RemoveAllListeners takes both kinds",
         [](EventActionTest& t) {
             t.ev.On(t.a.HitListener());
             t.ev.Once(t.b.HitListener());
             t.ev.RemoveAllListeners();
         },
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        // The cases share the fixture's event, so entries left by the previous case must go before
        // the next setup.
        ev.RemoveAllListeners();
        c.setup(*this);
        EXPECT_EQ(EmitAndTake(), c.first);
        EXPECT_EQ(EmitAndTake(), c.second);
    }
}

TEST_F(EventActionTest, ChangesDuringAPassTakeEffectFromTheNextEmit)
{
    // A pass walks the list as it stood when Emit began. In the first emit c still runs although
    // it has just been removed, and b' does not although it has just been added. The second emit
    // shows both changes; the further b' it adds is again left out of its own pass.
    ev.On(IntCallable::Make([&](int) {
        calls.push_back("remover");
        ev.RemoveListener(c.HitListener());
        ev.On(b.OtherListener());
    }));
    ev.On(b.HitListener());
    ev.On(c.HitListener());
    EXPECT_THAT(EmitAndTake(), ElementsAre("remover", "b", "c"));
    EXPECT_THAT(EmitAndTake(), ElementsAre("remover", "b", "b'"));
}

TEST_F(EventActionTest, FailingListenerStopsThePassAndIsWrappedWithItsCause)
{
    ev.On(a.HitListener());
    ev.Once(IntCallable::Make([](int) { throw std::runtime_error("kaput"); }));
    ev.On(c.HitListener());
    for (int pass = 0; pass < 2; ++pass) { // the once-registration stays after failing
        try {
            ev.Emit(1);
            FAIL() << "no error";
        } catch (const EventEmitError& e) {
            EXPECT_THAT(e.what(), StartsWith("Error emit event kaput"));
            // The wrapper keeps the original exception, so its type can still be recovered by
            // rethrowing the cause.
            EXPECT_THROW(std::rethrow_exception(e.Cause()), std::runtime_error);
        }
        // The throwing listener stands between a and c, so a has run and c is not reached. Taking
        // the vector empties it for the second pass.
        EXPECT_THAT(std::exchange(calls, {}), ElementsAre("a"));
    }
    EXPECT_EQ(ev.Count(), 3u);
}

TEST_F(EventActionTest, ChainIsRemovedAsItsLastContiguousRun)
{
    using L = IntEvent::ListenerType;
    L ab = L::Combine(a.HitListener(), b.HitListener());
    ev.On(ab);
    ev.On(c.HitListener());
    ev.On(ab);
    ev.On(a.HitListener());
    // The list is now a b c a b a. It has no c directly followed by b, so this removal must leave
    // it alone.
    ev.RemoveListener(L::Combine(c.HitListener(), b.HitListener())); // not a run of the list
    EXPECT_THAT(EmitAndTake(), ElementsAre("a", "b", "c", "a", "b", "a"));
    // The run a b occurs twice. The later one goes, turning a b c a b a into a b c a.
    ev.RemoveListener(ab);
    EXPECT_THAT(EmitAndTake(), ElementsAre("a", "b", "c", "a"));
    // A run may span separate registrations: b came in with the first chain and c on its own, yet
    // b c is removed from a b c a, leaving a a.
    ev.RemoveListener(L::Combine(b.HitListener(), c.HitListener()));
    EXPECT_THAT(EmitAndTake(), ElementsAre("a", "a"));
}

TEST_F(EventActionTest, RemoveAllListenersByObjTakesBoundAndOnceEntriesAndKeepsTheOrder)
{
    ev.On(a.HitListener());
    ev.On(b.HitListener());
    ev.Once(IntEvent::ListenerType::Combine(c.HitListener(), b.OtherListener()));
    ev.On(c.HitListener());
    ev.On(b.OtherListener());
    ev.Once(a.OtherListener());
    // The once-registered chain of c and b' goes as a whole, although c is not bound to b. Had its
    // c stayed, the emit would give "a", "c", "c", "a'".
    ev.RemoveAllListenersByObj(&b);
    EXPECT_THAT(EmitAndTake(), ElementsAre("a", "c", "a'"));
    ev.RemoveAllListenersByObj(nullptr); // nothing is bound to none
    // The once-registered a' was used up by the previous emit.
    EXPECT_THAT(EmitAndTake(), ElementsAre("a", "c"));
}

TEST(EventActionUntyped, ListenersAndArgumentsAreConvertedOrRejected)
{
    EventAction<int, std::string> ev;
    IEventAction& untyped = ev;
    std::vector<std::pair<int, std::string>> got;
    untyped.On(std::any(
        Callable<int, std::string>::Make([&](int n, const std::string& s) { got.emplace_back(n, s); })));
    // The boxed listener must have the event's own signature; one with fewer parameters is
    // refused, not adapted.
    EXPECT_THROW(untyped.On(std::any(Callable<int>::Make([](int) {}))), EventTypeError);
    EXPECT_THROW(untyped.Once(std::any(42)), EventTypeError);
    untyped.On(std::any()); // none
    EXPECT_EQ(ev.Count(), 1u);

    // A 64-bit 7 is accepted for the int parameter because the value fits.
    untyped.Emit({std::any(std::int64_t{7})});                 // missing second: default
    // 2.0 has no fraction, so it converts to 2, and a string literal is accepted for std::string.
    untyped.Emit({std::any(2.0), std::any("s"), std::any(9)}); // extra ignored
    untyped.Emit({});
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{7, ""}, {2, "s"}, {0, ""}}));

    // In turn: text for an int, a fraction, 2^40, which does not fit an int, and a number for a
    // string.
    for (const auto& bad : {Arguments{std::any("7")}, Arguments{std::any(1.5)},
                            Arguments{std::any(std::int64_t{1} << 40)}, Arguments{std::any(1), std::any(2)}})
        EXPECT_THROW(untyped.Emit(bad), EventTypeError);
    // The arguments are converted before any listener runs, so the four refused emits added
    // nothing.
    EXPECT_EQ(got.size(), 3u);

    // Checked before anything else, even with nobody listening.
    EventAction<int> empty;
    EXPECT_THROW(static_cast<IEventAction&>(empty).Emit({std::any(std::string("x"))}), EventTypeError);
    EventAction<> none;
    // An event without parameters has nothing to convert, so an argument of any type passes.
    static_cast<IEventAction&>(none).Emit({std::any("ignored")});
}

TEST(EventActionLiveness, ListenerWhoseEnvironmentIsGoneIsDroppedWithOneLogLine)
{
    LogCapture log;
    EventAction<> ev;
    int called = 0;
    CallableId id;
    id.function[0] = 1;
    // The last argument reports whether the listener's environment still exists. It returns false
    // from the start, so the body must not run.
    Callable<> dead([&] { ++called; }, id, "OnScript", "", [] { return false; });
    ev.On(dead);
    ev.Once(dead);
    ev.On(Callable<>::Make([&] { called += 10; }));
    // This emit drops the plain and the once entry with one log line each; the next finds only the
    // live listener. Two emits of 10 give 20.
    ev.Emit();
    ev.Emit();
    EXPECT_EQ(called, 20);
    EXPECT_EQ(ev.Count(), 1u);
    EXPECT_THAT(log.Messages(), ElementsAre(HasSubstr("OnScript"), HasSubstr("OnceHandler(OnScript)")));
}

TEST(EventActionConcurrency, RegistrationsFromSeveralThreadsAreNeverLost)
{
    EventAction<int> ev;
    std::atomic<int> running{4};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Keeps a copy of what was registered, so that the same callables can be removed
            // below.
            std::vector<Callable<int>> mine;
            for (int k = 0; k < 300; ++k) {
                mine.push_back(Callable<int>::Make([](int) {}));
                ev.On(mine.back());
            }
            for (int k = 0; k < 300; k += 2)
                ev.RemoveListener(mine[k]);
            --running;
        });
    // Emits walk whole lists while they are being replaced (and freed) underneath.
    while (running > 0)
        ev.Emit(0);
    for (auto& t : threads)
        t.join();
    // Each thread adds 300 and removes every second one, leaving 150, so four threads leave 600.
    // An update overwritten by another thread would change the total.
    EXPECT_EQ(ev.Count(), 4u * 150u);
}
