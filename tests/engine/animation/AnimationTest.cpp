// The legacy animation component: one state plays at a time, time advances by the frame's delta
// and the state's speed, a clip that does not loop ends at its length, a looping one wraps.
#include "engine/animation/Animation.h"

#include "engine/frame/Engine.h"
#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>

namespace tilehost::engine {
namespace {

class AnimationTest : public ::testing::Test {
  protected:
    Engine engine;
    Animation& animation = *engine.GetWorld().CreateGameObject("Hand").AddComponent<Animation>();
};

TEST_F(AnimationTest, PlayingAStateStopsTheOthersAndEndsAtItsLength)
{
    auto deal = animation.AddClip("deal", 1.0);
    auto idle = animation.AddClip("idle", 0.5, /*loop=*/true);
    EXPECT_FALSE(animation.Play("missing"));
    ASSERT_TRUE(animation.Play("idle"));
    ASSERT_TRUE(animation.Play("deal"));
    EXPECT_FALSE(idle->enabled);
    EXPECT_EQ(idle->weight, 0);
    EXPECT_EQ(deal->weight, 1);

    deal->speed = 2;
    engine.Step(0.25);
    EXPECT_DOUBLE_EQ(deal->time, 0.5);
    EXPECT_DOUBLE_EQ(deal->NormalizedTime(), 0.5);
    EXPECT_TRUE(animation.IsPlaying("deal"));
    engine.Step(0.5); // past the end: held at the length, then stopped
    EXPECT_DOUBLE_EQ(deal->time, 1.0);
    EXPECT_FALSE(animation.IsPlaying());

    ASSERT_TRUE(animation.Play("deal")); // from the start again
    EXPECT_EQ(deal->time, 0);
}

TEST_F(AnimationTest, ALoopingStateWrapsAndStopRewindsEveryState)
{
    auto idle = animation.AddClip("idle", 0.5, /*loop=*/true);
    animation.Play("idle");
    engine.Step(0.375);
    engine.Step(0.375);
    EXPECT_NEAR(idle->time, 0.25, 1e-9);
    EXPECT_TRUE(animation.IsPlaying("idle"));

    animation.Stop();
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_EQ(idle->time, 0);

    // Adding a clip under a taken name replaces its state; a holder keeps the old one intact.
    auto replaced = animation.AddClip("idle", 2.0);
    EXPECT_NE(replaced, idle);
    EXPECT_EQ(animation.GetState("idle"), replaced);
    EXPECT_EQ(animation.States().size(), 1u);
    EXPECT_EQ(idle->length, 0.5);
}

} // namespace
} // namespace tilehost::engine
