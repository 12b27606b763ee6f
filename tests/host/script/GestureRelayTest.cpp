// The gesture relay end to end: scripted touches and mouse moves on a tile reach the functions a
// Lua script stored in LuaInputGestureComponent's fields.
#include "host/HostFixture.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/canvas/Screen.h"
#include "engine/ui/input/Input.h"

using namespace tilehost;
using engine::InputEventType;

namespace {
// Window pixels are from the top-left corner; the tile spans (0,0)..(100,100) from the bottom-left.
constexpr float kOnTile = 50, kOffTile = 500;

// Puts a 100 by 100 tile into the world and feeds it input one frame at a time. The constructor
// writes the script class and creates the tile, SetUpTile adds the gesture components and
// handlers, Touch queues an event and steps the engine, and Got returns the notes the handlers
// made. SetUpTile has to come before Got, because it creates the `got` list. A step lasts 0.1 s,
// which the expected times in the notes depend on.
class GestureRelay : public test::HostFixture {
  protected:
    GestureRelay()
    {
        WriteBootstrap();
        WriteScript("game.Tile", R"(
local Tile = class("game.Tile", nil, "LuaInputGestureComponent")
function Tile:Start() started = true end
return Tile
)");
        auto& tile = engine->GetWorld().CreateGameObject("Tile", nullptr, true);
        // The cast relies on the `true` given to CreateGameObject, which makes the object with a
        // RectTransform.
        auto& rect = static_cast<engine::RectTransform&>(tile.GetTransform());
        // With the pivot in the lower-left corner the tile grows up and right from there, and a
        // rotation turns it about that corner.
        rect.SetPivot({0, 0});
        rect.SetSizeDelta({100, 100});
    }

    // Puts the five gesture components and the relay on the tile; `got` lists what arrives.
    void SetUpTile(const std::string& extra = "")
    {
        // The recognizer and the detectors are added before the relay, which needs them when it
        // subscribes. `extra` is appended to the same chunk, so it can use the local `go` as well
        // as the globals `tap` and `relay`.
        Env().Run(R"(
            local go = Host.Engine.GameObject.Find("Tile")
            tap = go:AddComponent("Gestures.TapRecognizer")
            for _, kind in ipairs({"FingerDownDetector", "FingerUpDetector", "FingerMotionDetector",
                                   "FingerHoverDetector"}) do go:AddComponent("Gestures." .. kind) end
            got = {}
            local function note(text) got[#got + 1] = text end
            relay = Host.GameObjectLuaCompExt.AddComponentLua(go, "game.Tile").component
            relay.OnFingerClick = function(g) note("tap" .. g.Taps) end
            relay.OnFingerDown = function(e) note("down") end
            relay.OnFingerUp = function(e) note(string.format("up%.1f", e.TimeHeldDown)) end
            relay.OnFingerMove = function(e) note("move" .. tostring(e.Phase)) end
            relay.OnFingerStationary = function(e) note(string.format("still%s@%.1f", tostring(e.Phase), e.ElapsedTime)) end
            relay.OnFingerHover = function(e) note("hover" .. tostring(e.Phase)) end
        )" + extra,
                  "=test");
        Step(); // Start subscribes
    }

    // Every call takes one frame, so the number of calls between press and release sets how long
    // the finger is held.
    void Touch(InputEventType type, float x, float y = kOnTile)
    {
        engine::InputEvent event;
        event.type = type;
        event.x = x;
        // Callers count y from the bottom as the tile does, but events count from the top: y = 50
        // becomes the screen's height minus 50.
        event.y = static_cast<float>(engine::Screen::Height()) - y;
        engine::Input::Queue(event);
        Step();
    }

    std::vector<std::string> Got()
    {
        // Reading and then clearing the list means each check sees only what arrived since the one
        // before.
        auto got = Env().Evaluate<std::vector<std::string>>("return got");
        Env().Run("got = {}", "=test");
        return got;
    }
};
} // namespace

TEST_F(GestureRelay, TapsWithinTheLimitsAreClicksAndOthersAreNot)
{
    // Lua fills missing values with nil, so this one assignment empties all four fields and only
    // taps are noted.
    SetUpTile("relay.OnFingerDown, relay.OnFingerUp, relay.OnFingerMove, relay.OnFingerStationary = nil");
    EXPECT_TRUE(Env().Global<bool>("started"));
    // The cases bracket the limits: 0.1 s held is a tap and 0.6 s is not, a shift of 3 pixels is
    // accepted and one of 20 is not.
    struct Case {
        const char* what;
        int heldFrames; // 0.1 s each
        float moveTo;   // x while down
        float downAt;   // x of the press
        bool tapped;
    } cases[] = {
        {"a quick tap", 1, kOnTile, kOnTile, true},
        {"held past the limit", 6, kOnTile, kOnTile, false},
        {"moved past the tolerance", 1, kOnTile + 20, kOnTile, false},
        {"moved within the tolerance", 1, kOnTile + 3, kOnTile, true},
        {"pressed off the tile", 1, kOffTile, kOffTile, false},
    };
    for (const Case& c : cases) {
        Touch(InputEventType::TouchBegan, c.downAt);
        // The press is the first held frame, so the loop starts at 1. With heldFrames 1 it adds
        // nothing; with 6 it adds five frames, and the release comes 0.6 s after the press.
        for (int i = 1; i < c.heldFrames; ++i)
            Touch(InputEventType::TouchMoved, c.downAt);
        Touch(InputEventType::TouchEnded, c.moveTo);
        Step(5); // past the delay between taps
        EXPECT_EQ(Got(), c.tapped ? std::vector<std::string>{"tap1"} : std::vector<std::string>{}) << c.what;
    }
    // Two taps when two are asked for; a tap with OnFingerClick empty does nothing.
    Env().Run("tap.RequiredTaps = 2", "=test");
    // No extra steps between the two taps, so the second arrives within the delay allowed.
    Touch(InputEventType::TouchBegan, kOnTile);
    Touch(InputEventType::TouchEnded, kOnTile);
    Touch(InputEventType::TouchBegan, kOnTile);
    Touch(InputEventType::TouchEnded, kOnTile);
    // The pair gives a single note with a count of two, and the first tap raises none by itself.
    EXPECT_EQ(Got(), std::vector<std::string>{"tap2"});
    Env().Run("tap.RequiredTaps = 1; saved = relay.OnFingerClick; relay.OnFingerClick = nil", "=test");
    Touch(InputEventType::TouchBegan, kOnTile);
    Touch(InputEventType::TouchEnded, kOnTile);
    EXPECT_TRUE(Got().empty());
    Env().Run("relay.OnFingerClick = saved", "=test");
    Touch(InputEventType::TouchBegan, kOnTile);
    Touch(InputEventType::TouchEnded, kOnTile);
    EXPECT_EQ(Got(), std::vector<std::string>{"tap1"});
}

TEST_F(GestureRelay, ATurnedTileIsHitWhereItIsDrawn)
{
    // Turned 45 degrees about its lower-left corner, the tile stands on that corner as a diamond.
    SetUpTile(R"(
        relay.OnFingerDown, relay.OnFingerUp, relay.OnFingerMove, relay.OnFingerStationary = nil
        go.transform.localEulerAngles = Host.Engine.Vector3(0, 0, 45)
    )");
    // Turning a point back by 45 degrees gives tile coordinates ((x + y) / 1.414, (y - x) /
    // 1.414), which must lie in 0 to 100. (10, 120) becomes about (92, 78), a hit; (80, 20)
    // becomes about (71, -42), a miss; (0, 70) becomes about (49, 49), near the middle.
    const struct {
        const char* what;
        float x, y; // from the bottom-left
        bool tapped;
    } cases[] = {
        {"on the diamond above the upright square", 10, 120, true},
        {"in the upright square's corner, off the diamond", 80, 20, false},
        {"on the diamond's middle", 0, 70, true},
    };
    for (const auto& c : cases) {
        Touch(InputEventType::TouchBegan, c.x, c.y);
        Touch(InputEventType::TouchEnded, c.x, c.y);
        Step(5);
        EXPECT_EQ(Got(), c.tapped ? std::vector<std::string>{"tap1"} : std::vector<std::string>{}) << c.what;
    }
}

TEST_F(GestureRelay, ADragMovesAndARestingFingerStaysStill)
{
    SetUpTile("relay.OnFingerClick = nil");
    Touch(InputEventType::TouchBegan, 10);
    Touch(InputEventType::TouchMoved, 30);
    Touch(InputEventType::TouchMoved, 60);
    Touch(InputEventType::TouchEnded, 60);
    // The finger first counts as resting, and the jump of 20 pixels ends that (still3) and begins
    // the move (move1) in the same frame. On release the up note precedes move3. In these notes
    // phase 1 is the start, 2 a continuation and 3 the end.
    EXPECT_EQ(Got(), (std::vector<std::string>{"down", "still1@0.0", "still3@0.1", "move1", "move2", "up0.3",
                                               "move3"}));
    Touch(InputEventType::TouchBegan, kOnTile);
    Step(2);
    Touch(InputEventType::TouchEnded, kOnTile);
    // Two idle steps without any event still raise still2 each. The release is the third step
    // after the press, hence 0.3 for both the up note and the end of the rest.
    EXPECT_EQ(Got(), (std::vector<std::string>{"down", "still1@0.0", "still2@0.1", "still2@0.2", "up0.3",
                                               "still3@0.3"}));
}

TEST_F(GestureRelay, TheMouseHoversAndAfterDisposeGesturesAreIgnored)
{
    SetUpTile();
    Touch(InputEventType::MouseMove, kOffTile, kOffTile);
    Touch(InputEventType::MouseMove, kOnTile);
    Touch(InputEventType::MouseMove, kOnTile + 10);
    Touch(InputEventType::MouseMove, kOffTile, kOffTile);
    // Hover is noted on entering and on leaving only; the first move, off the tile, and the move
    // within it add nothing.
    EXPECT_EQ(Got(), (std::vector<std::string>{"hover1", "hover2"}));
    // The left button is finger 0 when no finger touches; each component raises in its own update.
    Touch(InputEventType::MouseMove, kOnTile);
    Touch(InputEventType::MouseDown, kOnTile);
    Touch(InputEventType::MouseUp, kOnTile);
    // There is no hover2, because the pointer stays on the tile. On release the tap is noted
    // first, then the up, then the end of the rest.
    EXPECT_EQ(Got(),
              (std::vector<std::string>{"hover1", "down", "still1@0.0", "tap1", "up0.1", "still3@0.1"}));
    Env().Run("relay:Dispose()", "=test");
    // Dispose clears the script's functions out of the relay's fields, so later touches have
    // nothing to call.
    EXPECT_TRUE(Env().Evaluate<bool>("return relay.OnFingerClick == nil"));
    Touch(InputEventType::TouchBegan, kOnTile);
    Touch(InputEventType::TouchEnded, kOnTile);
    EXPECT_TRUE(Got().empty());
}

TEST_F(GestureRelay, AMissingGestureComponentStopsTheSubscriptionsAndTheStart)
{
    // Leaves out SetUpTile on purpose and adds just two of the five gesture components, so the up,
    // motion and hover detectors are absent.
    Env().Run(R"(
        local go = Host.Engine.GameObject.Find("Tile")
        go:AddComponent("Gestures.TapRecognizer")
        go:AddComponent("Gestures.FingerDownDetector")
        relay = Host.GameObjectLuaCompExt.AddComponentLua(go, "game.Tile").component
    )",
              "=test");
    Step();
    // `started` is never assigned here and stays nil; the comparison turns it into the boolean
    // that Evaluate expects.
    EXPECT_FALSE(Env().Evaluate<bool>("return started == true"));
    // The message names the finger-up detector, the first absent one after the tap recognizer and
    // the finger-down detector.
    EXPECT_TRUE(Logged("LuaInputGestureComponent on 'Tile': the object has no finger-up detector"));
}
