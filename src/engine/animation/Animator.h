#pragma once
// The animator: runs an animator controller's state machine on one layer. It enters the default
// state, advances the current state's time, and takes the first transition (in controller order)
// from the current state or from any state whose conditions hold and whose exit time, if it has
// one, has passed; a transition's triggers are used up when it is taken. Transitions switch at
// once (their duration is not blended). Each state's behaviours are made by class name when the
// controller is set; a behaviour entry "Class:argument" hands the argument to the class's maker.
// Behaviours are enabled with the animator and disabled with it; they hear enter, update and
// exit of their state only while the animator is enabled.
#include "engine/assets/AnimationClip.h"
#include "engine/assets/AnimatorController.h"
#include "engine/scene/Behaviour.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tilehost::engine {

class Animator;

// The state being entered, updated or left.
struct AnimatorStateInfo {
    int fullPathHash = 0;  // of "Base Layer.<name>"
    int shortNameHash = 0; // of the name
    float normalizedTime = 0;
    float length = 0;
    float speed = 1;
    float speedMultiplier = 1;
    int tagHash = 0;
    bool loop = false;
};

class StateMachineBehaviour : public Object {
  public:
    using Maker = std::function<std::unique_ptr<StateMachineBehaviour>(const std::string& argument)>;
    // Makers by class name (process-wide, main thread).
    static void RegisterClass(const std::string& className, Maker maker);
    // nullptr for a class never registered.
    static std::unique_ptr<StateMachineBehaviour> Create(const std::string& entry);

    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStateEnter(Animator&, const AnimatorStateInfo&, int) {}
    virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) {}
    virtual void OnStateExit(Animator&, const AnimatorStateInfo&, int) {}

  protected:
    using Object::Object;
};

class Animator : public Behaviour {
  public:
    ~Animator() override;
    // Makes the states' behaviours (an unknown class is a warning) and enters the default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& Controller() const { return m_controller; }
    // The length of a state's clip (1 s when none is given) and its loop flag.
    void SetStateClip(const std::string& state, std::shared_ptr<const AnimationClip> clip);

    // Unknown names and wrong types are a tilehost::Error naming the parameter.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    void SetInteger(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    bool GetBool(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    float GetFloat(const std::string& name) const;

    const std::string& CurrentStateName() const { return m_current; }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    float speed = 1;

    std::vector<StateMachineBehaviour*> GetBehaviours(const std::string& state) const;

  protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

  private:
    double& Parameter(const std::string& name, AnimatorParameter::Type type);
    double ParameterValue(const std::string& name) const;
    bool ConditionsHold(const AnimatorTransition& transition) const;
    void Enter(const std::string& state);
    void Leave();
    template <class F> void EachBehaviour(const std::string& state, F&& call);

    std::shared_ptr<const AnimatorController> m_controller;
    std::map<std::string, std::vector<std::unique_ptr<StateMachineBehaviour>>> m_behaviours;
    std::map<std::string, std::shared_ptr<const AnimationClip>> m_clips;
    std::map<std::string, double> m_parameters;
    std::string m_current;
    double m_time = 0;
};

} // namespace tilehost::engine
