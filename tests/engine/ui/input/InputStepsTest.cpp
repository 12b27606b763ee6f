// Scripted input steps against a small scene that answers late, as a game waiting on its server
// does: taps and swipes land on the object they name once it shows, loops act until a goal shows,
// and a wait that times out stops the run naming its line.
#include "engine/core/Error.h"
#include "engine/ui/UiFixture.h"
#include "engine/ui/canvas/Graphic.h"
#include "engine/ui/events/EventTrigger.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace tilehost::engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Shows `target` a number of frames after it is armed, as a late answer from a server would.
struct Later : Behaviour {
    GameObject* target = nullptr;
    int left = -1;
    void Arm(GameObject& object, int frames)
    {
        target = &object;
        left = frames;
    }
    void Update() override
    {
        if (left >= 0 && left-- == 0) target->SetActive(true);
    }
};

class InputStepsTest : public UiFixture {
  protected:
    InputStepsTest()
    {
        canvas = &MakeCanvas("Overlay");
        later = world.CreateGameObject("Clock").AddComponent<Later>();
    }

    // A graphic at `position` (from the screen's centre) whose clicks and drags go to `log`.
    GameObject& Button(const std::string& name, GameObject& parent, Vector2 position, bool active = true)
    {
        GameObject& go = Make(name, parent, {{0.5f, 0.5f}, {0.5f, 0.5f}, position, {60, 40}});
        go.AddComponent<Graphic>();
        auto* trigger = go.AddComponent<EventTrigger>();
        trigger->Of(EventTrigger::Type::PointerClick).AddListener([this, name](BaseEventData*) {
            log.push_back("click " + name);
        });
        trigger->Of(EventTrigger::Type::EndDrag).AddListener([this, name](BaseEventData* d) {
            const auto& p = static_cast<PointerEventData*>(d)->position;
            log.push_back("swiped " + name + " to " + std::to_string(int(p.x)) + "," +
                          std::to_string(int(p.y)));
        });
        go.SetActive(active);
        return go;
    }

    ScriptedInput& Script() { return *ui.GetScriptedInput(); }

    GameObject* canvas = nullptr;
    Later* later = nullptr;
    std::vector<std::string> log;
};

TEST_F(InputStepsTest, TapsAndSwipesLandOnTheNamedObjectOnceItShows)
{
    GameObject& login = Button("Login", *canvas, {-200, 0}, false);
    GameObject& hand = Make("Hand", *canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -200}, {400, 60}});
    Button("Tile1", hand, {-100, 0});
    Button("Tile2", hand, {0, 0});
    Button("Tile3", hand, {100, 0}, false); // hidden: "#last" is Tile2
    later->Arm(login, 20);
    std::vector<std::string> shots;
    ui.SetScriptedInput(ScriptedInput::Parse(R"(
        {"tap": "Overlay/Login"}
        {"screenshot": "after-login.png"}
        {"swipe": "Overlay/Hand/#last", "dx": 30, "dy": -150, "frames": 4}
        {"tap": "Overlay/Hand/#0"}
        {"wait": 3}
        {"quit": true}
    )",
                                             "play.jsonl"));
    Script().SetScreenshotHandler([&](const std::string& file) { shots.push_back(file); });
    for (int i = 0; i < 60 && !engine.QuitRequested(); ++i)
        Frame();
    ASSERT_TRUE(engine.QuitRequested());
    EXPECT_TRUE(Script().Done());
    EXPECT_EQ(Script().Steps().Failure(), "");
    // Tile2's centre is (400, 500) from the top-left; the swipe ends 30 right, 150 up, y from the bottom.
    EXPECT_THAT(log, ElementsAre("click Login", "swiped Tile2 to 430,250", "click Tile1"));
    EXPECT_THAT(shots, ElementsAre("after-login.png"));
    EXPECT_GE(ui.Frame(), 20 + 2 + 6 + 2 + 3);
}

TEST_F(InputStepsTest, AnUntilLoopActsOnTheFirstChoiceThatShowsAndLetsTheGameAnswer)
{
    // Each tap of "Next" hides it until the game answers 5 frames later; after three, "Done" shows.
    GameObject& next = Button("Next", *canvas, {0, 0});
    GameObject& done = Button("Done", *canvas, {0, 100}, false);
    Button("Never", *canvas, {0, -100}, false);
    auto* trigger = next.GetComponent<EventTrigger>();
    int taps = 0;
    trigger->Of(EventTrigger::Type::PointerClick).AddListener([&](BaseEventData*) {
        next.SetActive(false);
        later->Arm(++taps == 3 ? done : next, 5);
    });
    ui.SetScriptedInput(ScriptedInput::Parse(R"(
        {"until": "Overlay/Done", "max": 5, "do": [{"tap": "Overlay/Never"}, {"when": "Overlay/Next", "tap": "Overlay/Next"}]}
        {"tap": "Overlay/Done"}
    )",
                                             "loop.jsonl"));
    for (int i = 0; i < 80; ++i)
        Frame();
    EXPECT_EQ(Script().Steps().Failure(), "");
    EXPECT_TRUE(Script().Done());
    EXPECT_THAT(log, ElementsAre("click Next", "click Next", "click Next", "click Done"));

    // The same loop with too few actions allowed fails naming the cap.
    ui.SetScriptedInput(ScriptedInput::Parse(
        R"({"until": "Overlay/Nowhere", "max": 2, "settle": 0, "do": [{"tap": "Overlay/Done"}]})",
        "cap.jsonl"));
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(
        Script().Steps().Failure(),
        R"(cap.jsonl:1: {"until": "Overlay/Nowhere", "max": 2, "settle": 0, "do": [{"tap": "Overlay/Done"}]}: )"
        "'Overlay/Nowhere' was not active after 2 actions");
}

TEST_F(InputStepsTest, AWaitThatTimesOutStopsTheRunNamingItsLineAndWhatWasMissing)
{
    Make("Lobby", *canvas);
    ui.SetScriptedInput(ScriptedInput::Parse(R"(
        {"wait": "Overlay/Lobby"}
        # the join button never shows
        {"tap": "Overlay/Lobby/JoinButton", "timeout": 10}
        {"quit": true}
    )",
                                             "self-play.jsonl"));
    int frames = 0;
    while (!engine.QuitRequested() && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 11); // the wait passes on the first frame, where the tap starts waiting 10 frames
    EXPECT_EQ(Script().Steps().Failure(),
              R"(self-play.jsonl:4: {"tap": "Overlay/Lobby/JoinButton", "timeout": 10}: timed out after 10 )"
              "frames: 'Overlay/Lobby/JoinButton' is not active (no active child 'JoinButton' under "
              "'Overlay/Lobby')");
    EXPECT_FALSE(Script().QuitAsked());
    EXPECT_EQ(Script().Steps().Finished(), 1u);
}

TEST_F(InputStepsTest, BadStepsAreRefusedWithTheirLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"({"tap": 3})", "\"tap\" must be an object path"},
        {R"({"tap": "Overlay//Button"})", "has an empty part"},
        {R"({"wait": "Overlay/Hand/#first"})", "'#first' is neither \"#last\" nor \"#N\""},
        {R"({"wait": -1})", "\"wait\" must be a whole number of at least 0"},
        {R"({"tap": "A", "dy": 5})", "\"dx\" and \"dy\" belong to a swipe"},
        {R"({"swipe": "A", "frames": 0})", "\"frames\" must be a whole number of at least 1"},
        {R"({"until": "A", "do": []})", "\"until\" needs \"do\""},
        {R"({"until": "A", "do": [{"when": "B"}]})", "needs a \"tap\" or a \"swipe\""},
        {R"({"screenshot": ""})", "\"screenshot\" must name a PNG file"},
        {R"({"screenshot": "../../x.png"})", "must be a relative path ending in .png without '..'"},
        {R"({"screenshot": "/tmp/x.png"})", "must be a relative path"},
        {R"({"press": "A"})", "expected \"frame\" (a timed event) or a step"},
    };
    for (const auto& [line, message] : cases) {
        try {
            ScriptedInput::Parse(std::string("# first\n") + line, "bad.jsonl");
            ADD_FAILURE() << line;
        } catch (const Error& e) {
            EXPECT_THAT(e.what(), HasSubstr("bad.jsonl:2: ")) << line;
            EXPECT_THAT(e.what(), HasSubstr(message)) << line;
        }
    }
}

} // namespace
} // namespace tilehost::engine::testing
