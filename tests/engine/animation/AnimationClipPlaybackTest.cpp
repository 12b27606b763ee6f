// Clips played by the legacy animation: wrap modes, events at clip times reaching the object's
// receivers, cross-fades blending the sampled values, activation, colour and rotation curves.
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEvents.h"

#include "engine/core/Log.h"
#include "engine/frame/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/graphics/Image.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tilehost::engine {
namespace {

// Takes events named "On..." and records "name@time"; "OnFail" throws.
class Recorder : public Behaviour, public AnimationEventReceiver {
  public:
    // Entries stay in arrival order, so comparing the whole vector checks order and count
    // together. Tests that run several passes clear it in between.
    std::vector<std::string> got;
    // Returning false tells the caller that this component has no such method, which is how an
    // event ends up logged as taken by nobody. The throw comes before the push, so "OnFail" never
    // shows up in `got`.
    bool ReceiveAnimationEvent(const AnimationEvent& event) override
    {
        if (event.functionName.rfind("On", 0) != 0) return false;
        if (event.functionName == "OnFail") throw std::runtime_error("the method failed");
        // The time is stored in whole tenths of a second. Adding a half rounds instead of
        // truncating, so 0.4 s gives 4 even if the float product lands slightly below it.
        got.push_back(event.functionName + "@" + std::to_string(static_cast<int>(event.time * 10 + 0.5f)));
        return true;
    }
};

// Each test gets a fresh engine with one object, "Hand", that carries both the animation and the
// recorder, so clip events have a receiver on the animated object itself.
class ClipPlayback : public ::testing::Test {
  protected:
    ClipPlayback()
    {
        // The callback captures `this` and the log is shared by the whole process, so the listener
        // has to be removed before this fixture goes away; the destructor does that.
        listener = EngineLog::Instance().AddListener([this](const LogEntry& e) { log.push_back(e.message); });
    }
    ~ClipPlayback() override { EngineLog::Instance().RemoveListener(listener); }

    // Builds and adds a 0.4 s clip that moves x in a straight line from 0 to 40, so each 0.1 s is
    // worth 10 units. Two events share the time 0.2 to pin their relative order. `extra` lands
    // inside the curves array straight after the first curve, so it has to begin with a comma.
    std::shared_ptr<AnimationState> Add(const std::string& name, const std::string& wrap,
                                        const std::string& extra = "")
    {
        return animation.AddClip(AnimationClip::Parse(name, R"({"wrapMode": ")" + wrap + R"(",
            "curves": [{"path": "", "type": "Transform", "property": "localPosition.x",
                        "keys": [[0, 0], [0.4, 40]]})" + extra + R"(],
            "events": [{"time": 0, "functionName": "OnBegin"}, {"time": 0.2, "functionName": "OnMid"},
                       {"time": 0.2, "functionName": "OnMidToo"}, {"time": 0.4, "functionName": "OnLast"}]})"));
    }
    float X() const { return hand.GetTransform().LocalPosition().x; }

    // Declaration order matters: the references below are initialised from objects made in this
    // engine's world, so the engine has to be constructed first.
    Engine engine;
    GameObject& hand = engine.GetWorld().CreateGameObject("Hand");
    Animation& animation = *hand.AddComponent<Animation>();
    Recorder& recorder = *hand.AddComponent<Recorder>();
    std::vector<std::string> log;
    EngineLog::ListenerId listener = 0;
};

// Six frames of 0.1 s run 0.2 s past the clip's end, where the modes differ. "once" and "clamp"
// both hold 40, but only "clamp" still counts as playing. "loop" is back at 0 on the fourth frame,
// while "pingpong" reaches 40 there and then descends. On the way back OnMid still comes before
// OnMidToo.
TEST_F(ClipPlayback, WrapModesDecideTheTimeAndTheEventsOfEachPass)
{
    struct Case {
        const char* wrap;
        std::vector<float> xs; // after each of six 0.1 s frames
        std::vector<std::string> events;
        // What IsPlaying() gives after the sixth frame, 0.6 s into a 0.4 s clip.
        bool playing;
    } cases[] = {
        {"once", {10, 20, 30, 40, 40, 40}, {"OnBegin@0", "OnMid@2", "OnMidToo@2", "OnLast@4"}, false},
        {"clamp", {10, 20, 30, 40, 40, 40}, {"OnBegin@0", "OnMid@2", "OnMidToo@2", "OnLast@4"}, true},
        {"loop",
         {10, 20, 30, 0, 10, 20},
         {"OnBegin@0", "OnMid@2", "OnMidToo@2", "OnLast@4", "OnBegin@0", "OnMid@2", "OnMidToo@2"},
         true},
        {"pingpong",
         {10, 20, 30, 40, 30, 20},
         {"OnBegin@0", "OnMid@2", "OnMidToo@2", "OnLast@4", "OnMid@2", "OnMidToo@2"},
         true},
    };
    for (const Case& c : cases) {
        // The cases share one object and one recorder, so the events of the previous mode have to
        // go first; Play then stops the previous state.
        recorder.got.clear();
        Add(c.wrap, c.wrap);
        ASSERT_TRUE(animation.Play(c.wrap));
        std::vector<float> xs;
        for (int i = 0; i < 6; ++i) {
            engine.Step(0.1);
            // Rounding removes the float error of the summed frame times, which allows the exact
            // vector comparison below.
            xs.push_back(std::round(X()));
        }
        EXPECT_EQ(xs, c.xs) << c.wrap;
        EXPECT_EQ(recorder.got, c.events) << c.wrap;
        EXPECT_EQ(animation.IsPlaying(), c.playing) << c.wrap;
    }
}

// Three events share the time 0.1 and one frame of 0.2 s crosses them all. The recorder declines
// "Missing" for lack of the "On" prefix and throws on "OnFail"; neither may keep "OnAfter" from
// arriving.
TEST_F(ClipPlayback, EventsNoComponentTakesAndFailingMethodsAreLoggedAndTheWalkGoesOn)
{
    animation.AddClip(AnimationClip::Parse("deal", R"({"curves": [], "events": [
        {"time": 0.1, "functionName": "Missing"}, {"time": 0.1, "functionName": "OnFail"},
        {"time": 0.1, "functionName": "OnAfter"}]})"));
    animation.Play("deal");
    engine.Step(0.2);
    EXPECT_EQ(recorder.got, std::vector<std::string>{"OnAfter@1"});
    // A fatal check, because the next lines index both entries.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "Animation on 'Hand': clip 'deal' event 'Missing' at 0.1 s: no component of the object "
                      "has that method");
    // The text of the thrown exception is carried to the end of the log line.
    EXPECT_EQ(log[1], "Animation on 'Hand': clip 'deal' event 'OnFail' at 0.1 s failed: the method failed");
}

TEST_F(ClipPlayback, CrossFadeBlendsTheStatesByWeightAndActivationFollowsItsCurve)
{
    // The clamp mode keeps this state playing once it reaches 0.4 s, so it still contributes its
    // 40 to the fade.
    Add("right", "clamp");
    animation.AddClip(AnimationClip::Parse("left", R"({"wrapMode": "clamp", "curves": [
        {"path": "", "type": "Transform", "property": "localPosition.x", "keys": [[0, -40], [1, -40]]},
        {"path": "", "type": "GameObject", "property": "m_IsActive", "keys": [[0, 1], [0.3, 1], [0.31, 0], [1, 0]]}]})"));
    animation.Play("right");
    engine.Step(0.4);
    EXPECT_FLOAT_EQ(X(), 40);
    ASSERT_TRUE(animation.CrossFade("left", 0.4));
    engine.Step(0.2); // right at weight 0.5, left at 0.5
    // 0.5 * 40 + 0.5 * -40 = 0.
    EXPECT_NEAR(X(), 0, 1e-3);
    // "left" is at 0.2 s, before its activation curve falls from 1 to 0 between 0.3 and 0.31.
    EXPECT_TRUE(hand.ActiveSelf());
    engine.Step(0.2); // right faded out
    EXPECT_NEAR(X(), -40, 1e-3);
    EXPECT_FALSE(animation.IsPlaying("right"));
    // "left" has reached 0.4 s, where its activation curve is 0, so the object has switched itself
    // off.
    EXPECT_FALSE(hand.ActiveSelf());
}

TEST_F(ClipPlayback, PingPongRaisesEachEventOncePerPassBothWaysAndTurnsWithoutRepeats)
{
    Add("swing", "pingpong");
    animation.Play("swing");
    // Events of all frames in one list, with "|" closing each frame, so the comparison also fixes
    // the frame in which an event was raised.
    std::vector<std::string> passes;
    for (int frame = 0; frame < 9; ++frame) { // out to 0.4, back to 0, out to 0.1
        engine.Step(0.1);
        for (const auto& got : recorder.got)
            passes.push_back(got);
        recorder.got.clear();
        passes.push_back("|");
    }
    // The turning points are the delicate part: OnLast is raised on arriving at 0.4 in frame four
    // and OnBegin on arriving at 0 in frame eight, and neither is raised again as the time moves
    // away.
    EXPECT_EQ(passes,
              (std::vector<std::string>{"OnBegin@0", "|", "OnMid@2", "OnMidToo@2", "|", "|", "OnLast@4", "|",
                                        "|", "OnMid@2", "OnMidToo@2", "|", "|", "OnBegin@0", "|", "|"}));
    // A round trip takes 0.8 s, so 0.9 s leaves the time at 0.1 on the way out.
    EXPECT_EQ(std::round(X()), 10);
    // A frame longer than the clip goes out, back and out again, each event at its turn.
    Add("fast", "pingpong");
    animation.Play("fast");
    engine.Step(1.0); // 0 -> 0.4 -> 0 -> 0.2
    EXPECT_EQ(recorder.got,
              (std::vector<std::string>{"OnBegin@0", "OnMid@2", "OnMidToo@2", "OnLast@4", "OnMid@2",
                                        "OnMidToo@2", "OnBegin@0", "OnMid@2", "OnMidToo@2"}));
    // 1.0 s less one round trip of 0.8 s leaves 0.2, where x is 20.
    EXPECT_EQ(std::round(X()), 20);
}

TEST_F(ClipPlayback, ColourCurvesTintTheGraphicOfTheirTarget)
{
    // A curve's path is looked up from the animated object: "Tile" names this child, an empty path
    // the hand itself.
    GameObject& tile = engine.GetWorld().CreateGameObject("Tile", &hand.GetTransform(), true);
    Image& image = *tile.AddComponent<Image>();
    // Red starts at 1 and the last curve drives red to 0 on the hand, so a curve applied to the
    // wrong object would show up in the tile's red.
    image.SetColor({1, 1, 1, 1});
    animation.AddClip(AnimationClip::Parse("flash", R"({"wrapMode": "clamp", "curves": [
        {"path": "Tile", "type": "Image", "property": "m_Color.g", "keys": [[0, 1], [0.2, 0.5]]},
        {"path": "Tile", "type": "Image", "property": "m_Color.b", "keys": [[0, 1], [0.2, 0]]},
        {"path": "Tile", "type": "Image", "property": "m_Color.a", "keys": [[0, 1], [0.2, 0.8]]},
        {"path": "", "type": "Image", "property": "m_Color.r", "keys": [[0, 0], [0.2, 0]]}]})"));
    animation.Play("flash");
    // Halfway to the keys at 0.2: green (1 + 0.5) / 2 = 0.75, blue 0.5, alpha 0.9.
    engine.Step(0.1);
    const Color half = image.GetColor();
    EXPECT_FLOAT_EQ(half.r, 1); // no curve on it
    EXPECT_NEAR(half.g, 0.75, 1e-5);
    EXPECT_NEAR(half.b, 0.5, 1e-5);
    EXPECT_NEAR(half.a, 0.9, 1e-5);
    // The time is now 0.3, past the last keys, and the clamp mode holds their values.
    engine.Step(0.2);
    const Color end = image.GetColor();
    EXPECT_NEAR(end.g, 0.5, 1e-5);
    EXPECT_NEAR(end.b, 0, 1e-5);
    EXPECT_NEAR(end.a, 0.8, 1e-5); // the hand itself has no graphic: its curve is skipped
}

TEST_F(ClipPlayback, RotationCurvesTurnTheirTargetOverTime)
{
    GameObject& tile = engine.GetWorld().CreateGameObject("Tile", &hand.GetTransform());
    // The turn about x is there to show that a curve on z alone leaves the other angles as they
    // were.
    tile.GetTransform().SetLocalEulerAngles({10, 0, 0});
    tile.GetTransform().SetLocalPosition({5, 0, 0});
    // Euler angles, one axis: the others keep the target's own.
    animation.AddClip(AnimationClip::Parse("spin", R"({"wrapMode": "once", "curves": [
        {"path": "Tile", "type": "Transform", "property": "localEulerAnglesRaw.z", "keys": [[0, 0], [1, -90]]}]})"));
    // A quaternion from no turn to a quarter turn about z, by components.
    animation.AddClip(AnimationClip::Parse("turn", R"({"wrapMode": "clamp", "curves": [
        {"path": "", "type": "Transform", "property": "m_LocalRotation.z", "keys": [[0, 0], [1, 0.70710678]]},
        {"path": "", "type": "Transform", "property": "m_LocalRotation.w", "keys": [[0, 1], [1, 0.70710678]]}]})"));
    animation.Play("spin");
    std::vector<float> zs;
    for (int i = 0; i < 4; ++i) {
        engine.Step(0.25);
        zs.push_back(std::round(tile.GetTransform().LocalEulerAngles().z * 10) / 10);
    }
    // The curve loses 22.5 degrees a frame, and the angles read back lie between 0 and 360: -22.5
    // shows as 337.5, and the final -90 as 270.
    EXPECT_EQ(zs, (std::vector<float>{337.5f, 315, 292.5f, 270}));
    EXPECT_NEAR(tile.GetTransform().LocalEulerAngles().x, 10, 1e-4);

    // Keys past float range give no rotation: the clips are skipped, never thrown from.
    animation.AddClip(AnimationClip::Parse("wild", R"({"wrapMode": "clamp", "curves": [
        {"path": "Tile", "type": "Transform", "property": "localEulerAngles.z", "keys": [[0, 1e39], [1, 1e39]]},
        {"path": "", "type": "Transform", "property": "m_LocalRotation.w", "keys": [[0, 1e39], [1, 1e39]]}]})"));
    animation.Play("wild");
    engine.Step(0.1);
    // The tile keeps the angle that "spin" left it with, and the hand, which no clip has turned so
    // far, stays unrotated.
    EXPECT_EQ(tile.GetTransform().LocalEulerAngles().z, 270);
    EXPECT_TRUE(hand.GetTransform().LocalRotation().IsIdentity());

    animation.Play("turn");
    // Halfway z is 0.3536 and w is 0.8536; 2 * atan(0.3536 / 0.8536) is 45 degrees.
    engine.Step(0.5); // the components' lerp, normalised: halfway is 45 degrees
    EXPECT_NEAR(hand.GetTransform().LocalEulerAngles().z, 45, 1e-3);
    engine.Step(0.5);
    EXPECT_NEAR(hand.GetTransform().LocalEulerAngles().z, 90, 1e-3);
    // The tile sits at (5, 0, 0) in the hand's space, so a quarter turn of the hand about z brings
    // it to (0, 5, 0).
    const Vector3 carried = tile.GetTransform().Position(); // the child turns with it
    EXPECT_NEAR(carried.x, 0, 1e-4);
    EXPECT_NEAR(carried.y, 5, 1e-4);
}

TEST_F(ClipPlayback, CrossFadedRotationsBlendByWeight)
{
    // 60 degrees one way, and 60 the other given as the negated quaternion (the same turn): a
    // blend that let q and -q cancel would land at 180 degrees instead of 0.
    animation.AddClip(AnimationClip::Parse("left", R"({"wrapMode": "clamp", "curves": [
        {"path": "", "type": "Transform", "property": "m_LocalRotation.z", "keys": [[0, 0.5], [1, 0.5]]},
        {"path": "", "type": "Transform", "property": "m_LocalRotation.w", "keys": [[0, 0.8660254], [1, 0.8660254]]}]})"));
    animation.AddClip(AnimationClip::Parse("right", R"({"wrapMode": "clamp", "curves": [
        {"path": "", "type": "Transform", "property": "m_LocalRotation.z", "keys": [[0, 0.5], [1, 0.5]]},
        {"path": "", "type": "Transform", "property": "m_LocalRotation.w", "keys": [[0, -0.8660254], [1, -0.8660254]]}]})"));
    animation.AddClip(AnimationClip::Parse("low", R"({"wrapMode": "clamp", "curves": [
        {"path": "", "type": "Transform", "property": "localEulerAngles.z", "keys": [[0, 20], [1, 20]]}]})"));
    animation.AddClip(AnimationClip::Parse("high", R"({"wrapMode": "clamp", "curves": [
        {"path": "", "type": "Transform", "property": "localEulerAngles.z", "keys": [[0, 80], [1, 80]]}]})"));
    // Folds the angle into -180 to 180, so 300 reads as -60 and a result just under 360 compares
    // as close to 0.
    auto angle = [this] { return std::remainder(hand.GetTransform().LocalEulerAngles().z, 360.0f); };
    animation.Play("left");
    engine.Step(0.1);
    EXPECT_NEAR(angle(), 60, 1e-3);
    animation.CrossFade("right", 0.4);
    engine.Step(0.2);
    // At equal weights the plain sum would be z 0.5 and w 0, a half turn. With one quaternion's
    // sign flipped first, the z parts cancel and the w parts add up, which is no turn.
    EXPECT_NEAR(angle(), 0, 1e-3);
    engine.Step(0.2);
    EXPECT_NEAR(angle(), -60, 1e-3);

    // Euler curves blend angle by angle.
    animation.Play("low");
    engine.Step(0.1);
    animation.CrossFade("high", 0.4);
    engine.Step(0.1); // low at 0.75, high at 0.25
    // 0.75 * 20 + 0.25 * 80 = 35.
    EXPECT_NEAR(angle(), 35, 1e-3);
}

} // namespace
} // namespace tilehost::engine
