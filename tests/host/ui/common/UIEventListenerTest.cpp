// The click listener from Lua, driven by scripted clicks: the one-frame guard, a handler that
// switches its own object off, which callback a click reaches, the shared click sound.
#include "UiScriptFixture.h"

namespace tilehost::test {
namespace {

// Puts one button with a listener at the canvas centre. Handlers append to the Lua table `seen`,
// so a test compares both which callbacks ran and their order.
class UIEventListenerTest : public UiScriptFixture {
  protected:
    UIEventListenerTest()
    {
        // The button is 100 x 40 around window pixel (400, 300), so it spans 350 to 450 across and
        // 280 to 320 down. A click at (100, 100) misses it.
        Run(R"(
            L = Host.KSV.UIEventListener
            button = ui('ok', canvas, 0, 0, 100, 40)
            button:AddComponent('UI.Image')
            listener = L.Get(button)
            seen = {}
            function note(text) table.insert(seen, text) end
        )");
        Frames(1);
    }
    std::string Seen() { return Eval("table.concat(seen, ',')"); }
};

TEST_F(UIEventListenerTest, AClickReachesOnClickWithTheObjectOncePerFrame)
{
    Run(R"(
        listener.onClick = function(go) note('click ' .. go.name) end
        listener.onDown = function(go) note('down') end
        listener.onUp = function(go) note('up') end
    )");
    // One scripted click is a press and a release, and onClick follows onUp.
    Play(ClickAt(0, 400, 300), 3);
    EXPECT_EQ(Seen(), "down,up,click ok");
    // Two clicks in one frame: the second is refused; the next frame accepts again.
    Run("seen = {} listener:OnPointerClick() listener:OnPointerClick({})");
    EXPECT_EQ(Seen(), "click ok");
    // The second click was refused in this same frame, yet the flag still reads true. The
    // one-frame guard is kept apart from the switch that scripts may set.
    EXPECT_EQ(Eval("listener.m_isEnableClick"), "true");
    Frames(1);
    Run("listener:OnPointerClick()");
    EXPECT_EQ(Seen(), "click ok,click ok");
    // A click outside the button reaches nothing.
    Run("seen = {}");
    Play(ClickAt(0, 100, 100), 2);
    EXPECT_EQ(Seen(), "");
    // Get returns the listener already on the object, so handlers set earlier survive.
    EXPECT_EQ(Eval("L.Get(button) == listener"), "true");
}

TEST_F(UIEventListenerTest, AHandlerThatHidesItsObjectFindsTheButtonLiveWhenShownAgain)
{
    // The object goes inactive in the same frame in which the guard was set. The guard must not
    // stay closed because of that, or the click after showing the button again would be lost.
    Run("listener.onClick = function(go) note('click') go:SetActive(false) end");
    Play(ClickAt(0, 400, 300), 2);
    EXPECT_EQ(Seen(), "click");
    Run("button:SetActive(true)");
    Frames(1);
    Play(ClickAt(0, 400, 300), 2);
    EXPECT_EQ(Seen(), "click,click");
}

TEST_F(UIEventListenerTest, OneCallbackTakesTheClickInPriorityOrder)
{
    struct Case {
        const char* setup;
        const char* expected;
    };
    // The order is onClick, then onIntClick, then onStringClick. The last case has no click
    // handler, so nothing is delivered. The listener is shared by the cases: index 7 from the
    // second is still set in the third, where the string handler runs because onIntClick was
    // cleared.
    const Case cases[] = {
        {"listener.onClick = function(go) note('void') end "
         "listener.onIntClick = function(go, i) note('int') end",
         "void"},
        {"L.Get(button, 7).onIntClick = function(go, i) note('int ' .. i) end "
         "listener.onStringClick = function(go, s) note('string') end",
         "int 7"},
        {"L.Get(button, 'east').onStringClick = function(go, s) note('string ' .. s) end", "string east"},
        {"listener.onDown = function(go) note('down') end", ""},
    };
    for (const auto& c : cases) {
        // Clears the handlers and the shared sound before the case's own setup. clickSound belongs
        // to the class, so a "tick" left by one case would otherwise hide a failure in the next.
        Run(std::string("seen = {} L.clickSound = '' listener.onClick = nil listener.onIntClick = nil "
                        "listener.onStringClick = nil listener.onDown = nil "
                        "listener.onClickSound = function() note('sound?') return 'tick' end ") +
            c.setup);
        // A new frame opens the guard again. Without it the click of the next case would be
        // refused.
        Frames(1);
        Run("listener:OnPointerClick()");
        // The sound callback is asked only when a click is delivered.
        const std::string expected = *c.expected ? std::string("sound?,") + c.expected : "";
        EXPECT_EQ(Seen(), expected) << c.setup;
        EXPECT_EQ(Eval("L.clickSound"), *c.expected ? "tick" : "") << c.setup;
    }
}

TEST_F(UIEventListenerTest, ADisabledListenerIgnoresClicksAndAMissingObjectIsAnError)
{
    // The flag also stops direct calls of OnPointerClick, not just pointer input.
    Run("listener.onClick = function(go) note('click') end listener.m_isEnableClick = false");
    Run("listener:OnPointerClick()");
    EXPECT_EQ(Seen(), "");
    EXPECT_THAT(ErrorOfRun("L.Get(nil)"), ::testing::HasSubstr("[UIEventListener.Get]: no object given"));
}

} // namespace
} // namespace tilehost::test
