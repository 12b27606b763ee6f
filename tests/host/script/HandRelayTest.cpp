// The hand relay end to end: a clip's events reach the script functions stored in
// LuaHandComponent's fields, by the methods' names.
#include "host/HostFixture.h"

#include "engine/animation/Animation.h"
#include "engine/assets/AnimationClip.h"
#include "engine/scene/GameObject.h"

using namespace tilehost;

namespace {
// Plays an animation clip on an object whose relay component passes the clip's events on to Lua
// functions. The constructor builds the clip, attaches the relay and fills four of its fields with
// functions that append the field's name to `got`. The tests then play the clip or call the
// relay's methods directly, and Got returns and empties the list. Time moves only through Step,
// 0.1 s for each frame.
class HandRelay : public test::HostFixture {
  protected:
    HandRelay()
    {
        WriteBootstrap();
        WriteScript("game.Hand", "return class('game.Hand', nil, 'LuaHandComponent')");
        auto& hand = engine->GetWorld().CreateGameObject("Hand");
        hand.AddComponent<engine::Animation>();
        // The curve rises from 0 to 10 at 0.2 s and is back at 0 at 0.4 s, so position and events
        // can be checked at the same moment. One event names a method that doesn't exist.
        Env().SetGlobal("putClip", engine::AnimationClip::Parse("put", R"({
            "curves": [{"path": "", "type": "Transform", "property": "localPosition.y",
                        "keys": [[0, 0], [0.2, 10], [0.4, 0]]}],
            "events": [{"time": 0, "functionName": "OnPutStart"},
                       {"time": 0.2, "functionName": "OnPutHitTable"},
                       {"time": 0.2, "functionName": "OnCardToFinalPos"},
                       {"time": 0.3, "functionName": "OnNoSuchMethod"},
                       {"time": 0.4, "functionName": "OnEvent20CallBack"}]})"));
        // Lua makes a new `field` variable for each pass of the loop, so each function keeps its
        // own name.
        Env().Run(R"(
            local go = Host.Engine.GameObject.Find("Hand")
            anim = go:GetComponent("Animation")
            anim:AddClip(putClip)
            hand = Host.GameObjectLuaCompExt.AddComponentLua(go, "game.Hand").component
            got = {}
            for _, field in ipairs({"OnPut_Start", "OnPut_HitTable", "OnCPG_ToPos", "OnExt_Event20"}) do
                hand[field] = function() got[#got + 1] = field end
            end
        )",
                  "=test");
    }

    std::vector<std::string> Got()
    {
        auto got = Env().Evaluate<std::vector<std::string>>("return got");
        Env().Run("got = {}", "=test");
        return got;
    }
};
} // namespace

TEST_F(HandRelay, ClipEventsCallTheFieldsOfTheirMethodsInTimeOrder)
{
    Env().Run("anim:Play('put')", "=test");
    Step(1); // 0.1 s: the event at 0
    EXPECT_EQ(Got(), std::vector<std::string>{"OnPut_Start"});
    Step(1); // 0.2 s: two events at one time, OnCardToFinalPos calling OnCPG_ToPos
    EXPECT_EQ(Got(), (std::vector<std::string>{"OnPut_HitTable", "OnCPG_ToPos"}));
    // The second step lands on the key at 0.2 s, where the curve has its peak of 10.
    EXPECT_NEAR(engine->GetWorld().Find("Hand")->GetTransform().LocalPosition().y, 10, 1e-4);
    Step(2); // the missing method is a warning; the event at the clip's last frame still comes
    EXPECT_EQ(Got(), std::vector<std::string>{"OnExt_Event20"});
    EXPECT_TRUE(
        Logged("clip 'put' event 'OnNoSuchMethod' at 0.3 s: no component of the object has that method"));
    // Four steps bring the clip to its end at 0.4 s, and it stops instead of looping.
    EXPECT_FALSE(Env().Evaluate<bool>("return anim.isPlaying"));
}

TEST_F(HandRelay, ScriptsCallThePublicMethodsAndDisposeEmptiesEveryField)
{
    // OnStart_End is only assigned, not called, so it adds nothing to the list.
    Env().Run("hand:OnCardToFinalPos(); hand:OnPutStart(); hand.OnStart_End = function() end", "=test");
    EXPECT_EQ(Got(), (std::vector<std::string>{"OnCPG_ToPos", "OnPut_Start"}));
    // Reading a name that the relay doesn't offer gives nil, while the field just set reads back.
    EXPECT_TRUE(Env().Evaluate<bool>("return hand.OnCardToFinalPos_ == nil and hand.OnStart_End ~= nil"));
    Env().Run("hand:Dispose(); hand:OnPutStart(); anim:Play('put')", "=test");
    // Five steps are 0.5 s, past the clip's end, so all its events have had their turn and the
    // emptied fields kept them silent.
    Step(5);
    EXPECT_TRUE(Got().empty());
    EXPECT_TRUE(Env().Evaluate<bool>("return hand.OnPut_Start == nil and hand.OnExt_Event20 == nil"));
}
