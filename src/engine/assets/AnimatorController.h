#pragma once
// An animator controller: parameters, states with their clips and state behaviours, a default
// state, and transitions with conditions, read from JSON. The animator component runs it.
//
//   {"parameters": [{"name": "speed", "type": "float", "default": 0},
//                   {"name": "jump", "type": "trigger"}],
//    "defaultState": "Idle",
//    "states": [{"name": "Idle", "motion": "anim/idle", "speed": 1,
//                "behaviours": ["LuaStateMachineComp"]},
//               {"name": "Run", "motion": "anim/run"}],
//    "transitions": [{"from": "Idle", "to": "Run", "duration": 0.1,
//                     "hasExitTime": false, "exitTime": 1,
//                     "conditions": [{"parameter": "speed", "mode": "greater", "threshold": 0.1}]}]}
//
// Parameter types: float, int, bool, trigger. "from": "*" is any state. Condition modes:
// greater, less (float, int), equals, notEqual (int), if, ifNot (bool, trigger). Behaviours are
// component class names. Every name used must be declared.
#include "engine/assets/Asset.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tilehost::engine {

struct AnimatorParameter {
    enum class Type { Float, Int, Bool, Trigger };
    std::string name;
    Type type = Type::Float;
    double defaultValue = 0; // bool and trigger: 0 or 1
};

struct AnimatorCondition {
    enum class Mode { Greater, Less, Equals, NotEqual, If, IfNot };
    std::string parameter;
    Mode mode = Mode::If;
    double threshold = 0;
};

struct AnimatorState {
    std::string name;
    std::string motion; // resource name of the animation clip; empty for none
    double speed = 1;
    std::vector<std::string> behaviours; // state behaviour class names, in order
};

struct AnimatorTransition {
    std::string from; // empty: any state
    std::string to;
    double duration = 0;
    bool hasExitTime = false;
    double exitTime = 1; // normalised time of the source state
    std::vector<AnimatorCondition> conditions;
};

class AnimatorController : public Asset {
  public:
    // Throws tilehost::Error naming `name` and the state, transition or parameter at fault.
    static std::shared_ptr<AnimatorController> Parse(std::string name, std::string_view json);

    const std::vector<AnimatorParameter>& Parameters() const { return m_parameters; }
    const std::vector<AnimatorState>& States() const { return m_states; }
    const std::vector<AnimatorTransition>& Transitions() const { return m_transitions; }
    const std::string& DefaultState() const { return m_defaultState; }
    const AnimatorState* FindState(std::string_view name) const;
    const AnimatorParameter* FindParameter(std::string_view name) const;

  private:
    explicit AnimatorController(std::string name) : Asset(std::move(name)) {}

    std::vector<AnimatorParameter> m_parameters;
    std::vector<AnimatorState> m_states;
    std::vector<AnimatorTransition> m_transitions;
    std::string m_defaultState;
};

} // namespace tilehost::engine
