// The state-machine relay end to end: an animator's transitions reach the "OnStateExit" of the
// Lua class a LuaStateMachineComp of the left state is bound to, and a reset of the scripts
// leaves the behaviour holding only references that are dropped.
#include "host/HostFixture.h"

#include "engine/animation/Animator.h"
#include "engine/assets/AnimatorController.h"
#include "engine/scene/GameObject.h"
#include "host/bridge/CSLuaEnvComponent.h"
#include "host/script/LuaStateMachineComp.h"

using namespace tilehost;

namespace {
class StateMachineRelay : public test::HostFixture {
  protected:
    StateMachineRelay()
    {
        WriteBootstrap();
        WriteScript("game.DealState", R"(
local DealState = class("game.DealState")
function DealState:OnStateExit(animator, info, layer)
    exits = exits or {}
    exits[#exits + 1] = string.format("%s %d %.1f", animator.currentStateName, layer, info.normalizedTime)
    if self ~= self.component.luaScriptObj then error("not its table") end
end
return DealState
)");
        WriteScene("Next", R"({"objects": []})");
        auto& hand = engine->GetWorld().CreateGameObject("Hand");
        engine->GetWorld().DontDestroyOnLoad(hand);
        animator = hand.AddComponent<engine::Animator>();
        Env().SetGlobal("controller", engine::AnimatorController::Parse("hand", R"({
            "parameters": [{"name": "draw", "type": "trigger"}, {"name": "count", "type": "int"}],
            "defaultState": "Deal",
            "states": [{"name": "Deal", "behaviours": ["LuaStateMachineComp:game.DealState", "LuaStateMachineComp"]},
                       {"name": "Draw"}],
            "transitions": [{"from": "Deal", "to": "Draw", "conditions": [{"parameter": "draw", "mode": "if"}]},
                            {"from": "Draw", "to": "Deal", "hasExitTime": true, "exitTime": 0.5,
                             "conditions": [{"parameter": "count", "mode": "greater", "threshold": 0}]}]})"));
        Env().Run("anim = Host.Engine.GameObject.Find('Hand'):GetComponent('Animator'); "
                  "anim:SetController(controller)",
                  "=test");
    }

    std::vector<std::string> Exits()
    {
        auto got = Env().Evaluate<std::vector<std::string>>("return exits or {}");
        Env().Run("exits = {}", "=test");
        return got;
    }

    engine::Animator* animator = nullptr;
};
} // namespace

TEST_F(StateMachineRelay, TransitionsOnParametersAndExitTimeReachOnStateExit)
{
    Step(3); // 0.3 s in Deal, no trigger yet
    EXPECT_TRUE(Exits().empty());
    Env().Run("anim:SetTrigger('draw')", "=test");
    Step();
    EXPECT_EQ(Exits(), std::vector<std::string>{"Deal 0 0.4"});
    EXPECT_EQ(Env().Evaluate<std::string>("return anim.currentStateName"), "Draw");
    Env().Run("anim:SetInteger('count', 1)", "=test");
    Step(4); // back to Deal only once half of Draw's second has passed
    EXPECT_EQ(animator->CurrentStateName(), "Draw");
    Step(2);
    EXPECT_EQ(animator->CurrentStateName(), "Deal");
    EXPECT_NE(ErrorOfRun("anim:SetBool('count', true)").find("parameter 'count' is a int, not a bool"),
              std::string::npos);
    // The behaviour without a Lua class has no table; a disabled animator calls no script.
    EXPECT_TRUE(Env().Evaluate<bool>("return anim.enabled"));
    auto behaviours = animator->GetBehaviours("Deal");
    ASSERT_EQ(behaviours.size(), 2u);
    EXPECT_FALSE(static_cast<host::LuaStateMachineComp*>(behaviours[1])->luaScriptObj.IsValid());
    Env().Run("anim.enabled = false; anim:SetTrigger('draw')", "=test");
    Step(2);
    EXPECT_FALSE(static_cast<host::LuaStateMachineComp*>(behaviours[0])->luaScriptObj.IsValid());
    EXPECT_TRUE(Exits().empty());
    Env().Run("anim.enabled = true", "=test");
    Step();
    EXPECT_EQ(Exits(), std::vector<std::string>{"Deal 0 0.2"});
}

TEST_F(StateMachineRelay, AfterAScriptResetTheOldCallablesAreOnlyDropped)
{
    Step();
    host::CSLuaEnvComponent::Create()->ResetLuaEnvAndLoadScene("Next", std::nullopt);
    Step();
    animator->SetTrigger("draw");
    Step(); // the exit finds a callable of the disposed environment
    EXPECT_EQ(animator->CurrentStateName(), "Draw");
    EXPECT_TRUE(Exits().empty());
    animator->SetEnabled(false); // releases the old table
    animator->SetEnabled(true);  // binds anew in the new environment
    animator->SetInteger("count", 1);
    Step(6);
    animator->SetTrigger("draw");
    Step();
    const auto exits = Exits();
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].rfind("Deal 0 ", 0), 0u) << exits[0];
}
