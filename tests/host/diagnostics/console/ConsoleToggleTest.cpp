// Opening and closing the console: its two keys, a shake of the phone (scripted as acceleration
// events, as a --input file gives them), IsOn, and the overlay taking the pointer while it is open.
#include "ConsoleFixture.h"
#include "engine/overlay/Overlay.h"

namespace tilehost::test {
namespace {

using engine::Input;
using engine::InputEventType;

class ConsoleToggleTest : public ConsoleFixture {};

TEST_F(ConsoleToggleTest, EitherKeyOpensAndClosesTheWindow)
{
    Console* console = Console::GetInstance();
    Step();
    PressKey(96);
    EXPECT_TRUE(console->m_isVisible);
    EXPECT_TRUE(engine::Overlay::Of(*engine)->IsOpen());
    PressKey(27);
    EXPECT_FALSE(console->m_isVisible);
    EXPECT_FALSE(engine::Overlay::Of(*engine)->IsOpen());
    console->toggleKey = Input::KeyCodeFromName("f1");
    PressKey(96);
    EXPECT_FALSE(console->m_isVisible) << "the old key still toggles";
    PressKey(282);
    EXPECT_TRUE(console->m_isVisible);
}

TEST_F(ConsoleToggleTest, AShakeTogglesOnceHoweverLongItLasts)
{
    Console* console = Console::GetInstance();
    Step();
    Shake(0, 0, -2.0f, 1); // squared length 4 is not over the threshold
    EXPECT_FALSE(console->m_isVisible);
    Shake(1.5f, 1.5f, -1, 3);
    EXPECT_TRUE(console->m_isVisible);
    Shake(-2.5f, 0, 0, 1);
    EXPECT_FALSE(console->m_isVisible);
    console->shakeToOpen = false;
    Shake(3, 3, 3, 1);
    EXPECT_FALSE(console->m_isVisible);
}

TEST_F(ConsoleToggleTest, WithIsOnFalseNeitherKeysNorShakesChangeTheWindow)
{
    Console* console = Console::GetInstance();
    Step();
    Console::IsOn = false;
    PressKey(96);
    Shake(3, 0, 0, 1);
    EXPECT_FALSE(console->m_isVisible);
    Console::IsOn = true;
    PressKey(96);
    EXPECT_TRUE(console->m_isVisible);
}

TEST_F(ConsoleToggleTest, TheOpenWindowTakesThePointerBeforeTheGame)
{
    Console* console = Console::GetInstance();
    Step();
    Queue(InputEventType::MouseDown, 0, 300, 300);
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "closed: the game gets the press";
    Queue(InputEventType::MouseUp, 0, 300, 300);
    Step();
    PressKey(96);
    ASSERT_TRUE(console->m_isVisible);
    Queue(InputEventType::MouseDown, 0, 300, 300);
    Step();
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "open: the console's window took it";
    Queue(InputEventType::MouseUp, 0, 300, 300);
    Step();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    Queue(InputEventType::MouseDown, 0, 2, 2); // in the margin around the window
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
}

TEST_F(ConsoleToggleTest, TheToolbarClearsAndCollapses)
{
    Console* console = Console::GetInstance();
    for (const char* m : {"a", "a", "b"})
        Console::AddLog(m, "", 3, 0);
    Step();
    PressKey(96);
    // The toolbar row sits at the window's bottom: window padding 8, buttons 26 high, "Clear" first.
    const float row = 720 - 5 - 8 - 13;
    auto click = [&](float x) {
        Queue(InputEventType::MouseDown, 0, x, row);
        Step();
        Queue(InputEventType::MouseUp, 0, x, row);
        Step();
    };
    click(5 + 8 + 70 + 8 + 13); // the collapse box, after "Clear" and the gap
    EXPECT_TRUE(console->m_isCollapse);
    EXPECT_EQ(Console::s_logs.size(), 3u);
    click(5 + 8 + 20);
    EXPECT_TRUE(Console::s_logs.empty());
}

TEST_F(ConsoleToggleTest, TheListScrollsToTheNewestEntry)
{
    Console* console = Console::GetInstance();
    for (int i = 0; i < 200; ++i)
        Console::AddLog("line " + std::to_string(i), "", 3, 0);
    PressKey(96);
    Step(2);
    const float atEnd = console->m_scrollPosition.y;
    EXPECT_GT(atEnd, 200 * 20 - 720) << "200 lines of 20 pixels and more, in a window under 720";
    console->m_scrollPosition = {0, 0};
    Step(2);
    EXPECT_EQ(console->m_scrollPosition.y, 0.0f) << "a script scrolled it to the top";
    Console::AddLog("newest", "", 3, 0);
    Step(2);
    EXPECT_GT(console->m_scrollPosition.y, atEnd);
}

} // namespace
} // namespace tilehost::test
