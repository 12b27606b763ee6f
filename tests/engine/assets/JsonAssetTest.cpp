// The JSON asset kinds: materials, animation clips, animator controllers, bundle manifests.
#include "engine/assets/AnimationClip.h"
#include "engine/assets/AnimatorController.h"
#include "engine/assets/BundleManifest.h"
#include "engine/assets/Material.h"
#include "engine/core/Error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using tilehost::Error;
using namespace tilehost::engine;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The values differ in JSON type: four numbers are read back as a colour, a single number as a
// float and a string as a texture name.
TEST(JsonAssetTest, MaterialReadsShaderAndParameters)
{
    const auto m = Material::Parse("mat/glow", R"({"shader": "UI/Glow",
        "parameters": {"_Color": [1, 0.5, 0.25, 1], "_Intensity": 2, "_MainTex": "ui/bg"}})");
    EXPECT_EQ(m->Shader(), "UI/Glow");
    EXPECT_EQ(m->GetColor("_Color"), (Color{1, 0.5f, 0.25f, 1}));
    EXPECT_FLOAT_EQ(m->GetFloat("_Intensity"), 2);
    EXPECT_EQ(m->GetTexture("_MainTex"), "ui/bg");
    EXPECT_FALSE(m->HasProperty("_Other"));
}

TEST(JsonAssetTest, AnimationClipCurvesAndEvents)
{
    const auto clip = AnimationClip::Parse("anim/wave", R"({"wrapMode": "loop", "frameRate": 60,
        "curves": [{"path": "arm", "property": "localPosition.x", "keys": [[0, 0], [1, 10], [2, 0]]},
                   {"property": "m_Color.a", "type": "Image",
                    "keys": [{"time": 0, "value": 0, "outTangent": 0}, {"time": 1, "value": 1, "inTangent": 0}]}],
        "events": [{"time": 2.5, "functionName": "OnEnd"}, {"time": 0.5, "functionName": "OnStep", "intParameter": 3}]})");
    EXPECT_EQ(clip->GetWrapMode(), WrapMode::Loop);
    // The last key is at 2 s but an event lies at 2.5 s, and the later of the two sets the length.
    EXPECT_FLOAT_EQ(clip->Length(), 2.5f);
    ASSERT_EQ(clip->Curves().size(), 2u);
    const auto& linear = clip->Curves()[0];
    // The first curve gives no type, and Transform is the default.
    EXPECT_EQ(linear.type, "Transform");
    // Halfway between the keys (0, 0) and (1, 10). Times before the first key or after the last
    // one hold that key's value, 0 at both ends here.
    EXPECT_FLOAT_EQ(linear.Evaluate(0.5f), 5);
    EXPECT_FLOAT_EQ(linear.Evaluate(1.5f), 5);
    EXPECT_FLOAT_EQ(linear.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(linear.Evaluate(9), 0);
    // Flat tangents: a smooth step, half way at the middle, slower near the ends.
    const auto& smooth = clip->Curves()[1];
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);
    // With flat tangents the curve follows 3t² - 2t³: 0.5 at the middle, but only 0.028 at t =
    // 0.1.
    EXPECT_LT(smooth.Evaluate(0.1f), 0.1f);
    ASSERT_EQ(clip->Events().size(), 2u);
    EXPECT_EQ(clip->Events()[0].functionName, "OnStep"); // sorted by time
    EXPECT_EQ(clip->Events()[0].intParameter, 3);
}

// Covers both transition forms: one from a named state with a threshold, and one from "*", which
// is stored as an empty `from`.
TEST(JsonAssetTest, AnimatorControllerStatesAndTransitions)
{
    const auto c = AnimatorController::Parse("anim/hero", R"({
        "parameters": [{"name": "speed", "type": "float"}, {"name": "jump", "type": "trigger"}],
        "defaultState": "Idle",
        "states": [{"name": "Idle", "motion": "anim/idle", "behaviours": ["LuaStateMachineComp"]},
                   {"name": "Run", "motion": "anim/run", "speed": 2}],
        "transitions": [{"from": "Idle", "to": "Run", "duration": 0.1,
                         "conditions": [{"parameter": "speed", "mode": "greater", "threshold": 0.1}]},
                        {"from": "*", "to": "Idle", "conditions": [{"parameter": "jump", "mode": "if"}]}]})");
    EXPECT_EQ(c->DefaultState(), "Idle");
    EXPECT_THAT(c->FindState("Idle")->behaviours, ElementsAre("LuaStateMachineComp"));
    EXPECT_DOUBLE_EQ(c->FindState("Run")->speed, 2);
    ASSERT_EQ(c->Transitions().size(), 2u);
    EXPECT_EQ(c->Transitions()[1].from, ""); // any state
    EXPECT_EQ(c->Transitions()[0].conditions[0].mode, AnimatorCondition::Mode::Greater);
}

TEST(JsonAssetTest, BadJsonAssetsNameTheFault)
{
    // Runs one parse and returns its error text. A parse that succeeds gives "parsed", which
    // contains none of the expected fragments, so an accepted bad asset fails its own case without
    // ending the others.
    auto message = [](auto parse) {
        try {
            parse();
        } catch (const Error& error) {
            return std::string(error.what());
        }
        return std::string("parsed");
    };
    // The parses run while this list is being built; the loop at the end only compares the texts.
    const std::vector<std::pair<std::string, const char*>> cases = {
        {message([] { Material::Parse("m", R"({"parameters": {}})"); }), "material m needs \"shader\""},
        {message([] { Material::Parse("m", R"({"shader": "s", "parameters": {"x": true}})"); }),
         "parameter \"x\""},
        {message([] {
             // The second key lies at 0, before the first at 1.
             AnimationClip::Parse("a", R"({"curves": [{"property": "p", "keys": [[1, 0], [0, 1]]}]})");
         }),
         "key times must increase"},
        {message([] {
             // 1e30 is a valid JSON number but far beyond the range of an int.
             AnimationClip::Parse("a",
                                  R"({"events": [{"time": 1, "functionName": "f", "intParameter": 1e30}]})");
         }),
         "intParameter"},
        {message([] { AnimatorController::Parse("c", R"({"states": []})"); }), "has no states"},
        {message(
             [] { AnimatorController::Parse("c", R"({"states": [{"name": "A"}], "defaultState": "B"})"); }),
         "default state \"B\""},
        {message([] {
             // The transition leads to a state that is not declared.
             AnimatorController::Parse(
                 "c", R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Z"}]})");
         }),
         "\"Z\" is not a state"},
        {message([] {
             // A bool has no order, so "greater" cannot be applied to it, although the parameter
             // and both states exist.
             AnimatorController::Parse(
                 "c", R"({"parameters": [{"name": "b", "type": "bool"}], "states": [{"name": "A"}],
            "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "b", "mode": "greater"}]}]})");
         }),
         "does not suit"},
    };
    for (const auto& [got, expected] : cases)
        EXPECT_THAT(got, HasSubstr(expected));
}

TEST(JsonAssetTest, ManifestClosureListsDependenciesFirst)
{
    // a -> b, c; b -> d; c -> d, e: d before b, and each bundle once.
    const auto m = BundleManifest::Parse("res", R"({"bundles": [
        {"name": "A", "dependencies": ["b", "c"]}, {"name": "b", "dependencies": ["d"]},
        {"name": "c", "dependencies": ["d", "e"]}, {"name": "d"}, {"name": "e"}]})");
    // Depth first, with each bundle listed after its own dependencies: b brings d, then b itself;
    // c finds d already listed, adds e, then c. The bundle asked about is left out.
    EXPECT_THAT(m->GetAllDependencies("a"), ElementsAre("d", "b", "e", "c"));
    // Names ignore case: the bundle is declared as "A", found as "a" or "A", and listed in lower
    // case.
    EXPECT_THAT(m->GetDirectDependencies("A"), ElementsAre("b", "c"));
    EXPECT_THAT(m->GetAllAssetBundles(), ElementsAre("a", "b", "c", "d", "e"));
    // Writing the manifest out and parsing it again has to keep the order of the closure too.
    EXPECT_EQ(BundleManifest::Parse("again", m->ToJson())->GetAllDependencies("a"),
              m->GetAllDependencies("a"));

    try {
        BundleManifest::Parse("res", R"({"bundles": [{"name": "x", "dependencies": ["y"]},
            {"name": "y", "dependencies": ["z"]}, {"name": "z", "dependencies": ["y"]}]})");
        ADD_FAILURE() << "cycle accepted";
    } catch (const Error& error) {
        // The walk starts at x, but the message shows only the loop, from y back to y.
        EXPECT_THAT(error.what(), HasSubstr("dependency cycle y -> z -> y"));
    }
    // The two names are the same once case is ignored, so this is a duplicate.
    EXPECT_THROW(BundleManifest::Parse("res", R"({"bundles": [{"name": "x"}, {"name": "X"}]})"), Error);
}
