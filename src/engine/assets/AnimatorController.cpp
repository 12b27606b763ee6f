/*
 * Builds an animator controller from JSON and refuses one whose parts do not fit together. Parse
 * reads parameters, then states and the default state, then transitions; the order matters because
 * transitions and their conditions are checked against the states and parameters already stored,
 * through FindState and FindParameter. ModeFits adds the rule that a condition's mode must suit
 * the type of its parameter. An error at any point throws, so the caller never receives a
 * half-filled controller.
 */
#include "engine/assets/AnimatorController.h"

#include "engine/assets/JsonFields.h"
#include "engine/core/Error.h"
#include "engine/scene/ObjectTemplate.h"

namespace tilehost::engine {

namespace {

using Type = AnimatorParameter::Type;
using Mode = AnimatorCondition::Mode;

Type ParseType(const std::string& text, const std::string& what)
{
    if (text == "float") return Type::Float;
    if (text == "int") return Type::Int;
    if (text == "bool") return Type::Bool;
    if (text == "trigger") return Type::Trigger;
    throw Error(what + " must be \"float\", \"int\", \"bool\" or \"trigger\"");
}

Mode ParseMode(const std::string& text, const std::string& what)
{
    if (text == "greater") return Mode::Greater;
    if (text == "less") return Mode::Less;
    if (text == "equals") return Mode::Equals;
    if (text == "notEqual") return Mode::NotEqual;
    if (text == "if") return Mode::If;
    if (text == "ifNot") return Mode::IfNot;
    throw Error(what + " must be one of greater, less, equals, notEqual, if, ifNot");
}

// Tells whether a condition mode can be applied to a parameter type. Ordering modes take both
// numeric types, exact comparison takes int alone, and the on/off modes take bool and trigger. A
// float parameter with "equals" is therefore refused while the file loads.
bool ModeFits(Mode mode, Type type)
{
    switch (mode) {
    case Mode::Greater:
    case Mode::Less:
        return type == Type::Float || type == Type::Int;
    case Mode::Equals:
    case Mode::NotEqual:
        return type == Type::Int;
    case Mode::If:
    case Mode::IfNot:
        return type == Type::Bool || type == Type::Trigger;
    }
    // Reached only by a value outside the enumeration. Without a default case in the switch, a
    // compiler can warn when a new mode has no case.
    return false;
}

} // namespace

std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string name, std::string_view text)
{
    const std::string where = "animator controller " + name;
    const rapidjson::Document document = ParseJsonDocument(text, where);
    json::CheckObject(document, where);
    std::shared_ptr<AnimatorController> controller(new AnimatorController(name));

    // The list is optional, but without it any condition in the file fails its parameter lookup
    // further down.
    if (const rapidjson::Value* parameters = json::Find(document, "parameters"))
        for (const auto& item : json::Array(*parameters, where + " \"parameters\"")) {
            const std::string what =
                where + ": parameter #" + std::to_string(controller->m_parameters.size());
            json::CheckObject(item, what);
            AnimatorParameter parameter;
            parameter.name = json::String(json::Require(item, "name", what), what + " \"name\"");
            parameter.type = ParseType(json::String(json::Require(item, "type", what), what + " \"type\""),
                                       what + " \"type\"");
            // The default may be written as a JSON boolean or a number: true is stored as 1, false
            // as 0, and a missing field leaves 0.
            if (const rapidjson::Value* value = json::Find(item, "default"))
                parameter.defaultValue = value->IsBool() ? (value->GetBool() ? 1 : 0)
                                                         : json::Number(*value, what + " \"default\"");
            // The lookup has to run before the push, or the parameter would find itself and count
            // as its own duplicate.
            if (controller->FindParameter(parameter.name))
                throw Error(where + ": parameter \"" + parameter.name + "\" is declared twice");
            controller->m_parameters.push_back(std::move(parameter));
        }

    // A missing "states" field throws here through Require; an empty array gets past this loop and
    // is caught after it.
    for (const auto& item : json::Array(json::Require(document, "states", where), where + " \"states\"")) {
        const std::string what = where + ": state #" + std::to_string(controller->m_states.size());
        json::CheckObject(item, what);
        AnimatorState state;
        state.name = json::String(json::Require(item, "name", what), what + " \"name\"");
        state.motion = json::OptionalString(item, "motion", what).value_or("");
        state.speed = json::OptionalNumber(item, "speed", what).value_or(1);
        if (const rapidjson::Value* behaviours = json::Find(item, "behaviours"))
            for (const auto& behaviour : json::Array(*behaviours, what + " \"behaviours\""))
                state.behaviours.push_back(json::String(behaviour, what + " behaviour"));
        // An empty name is refused because an empty `from` in a transition stands for any state,
        // so such a state could not be told apart from it.
        if (state.name.empty() || controller->FindState(state.name))
            throw Error(where + ": state name \"" + state.name + "\" is empty or used twice");
        controller->m_states.push_back(std::move(state));
    }
    // This check must stay ahead of the default state: the argument of value_or is evaluated even
    // when "defaultState" is given, and front() needs at least one state.
    if (controller->m_states.empty()) throw Error(where + " has no states");
    controller->m_defaultState =
        json::OptionalString(document, "defaultState", where).value_or(controller->m_states.front().name);
    if (!controller->FindState(controller->m_defaultState))
        throw Error(where + ": default state \"" + controller->m_defaultState + "\" is not a state");

    if (const rapidjson::Value* transitions = json::Find(document, "transitions"))
        for (const auto& item : json::Array(*transitions, where + " \"transitions\"")) {
            const std::string what =
                where + ": transition #" + std::to_string(controller->m_transitions.size());
            json::CheckObject(item, what);
            AnimatorTransition transition;
            transition.from = json::String(json::Require(item, "from", what), what + " \"from\"");
            // "*" is stored as an empty string, the form in which AnimatorTransition means any
            // state.
            if (transition.from == "*") transition.from.clear();
            transition.to = json::String(json::Require(item, "to", what), what + " \"to\"");
            // Both ends go through one check, and comparing addresses tells which end is in hand.
            // Only `from` may be empty; an empty `to` reaches FindState, which finds nothing
            // because no state has an empty name, so it throws.
            for (const std::string* state : {&transition.from, &transition.to})
                if ((state == &transition.to || !state->empty()) && !controller->FindState(*state))
                    throw Error(what + ": \"" + *state + "\" is not a state");
            transition.duration = json::OptionalNumber(item, "duration", what).value_or(0);
            if (const rapidjson::Value* exit = json::Find(item, "hasExitTime"))
                transition.hasExitTime = json::Bool(*exit, what + " \"hasExitTime\"");
            // Read and stored even when hasExitTime is false, so a reader of the transition has to
            // look at that flag first.
            transition.exitTime = json::OptionalNumber(item, "exitTime", what).value_or(1);
            if (const rapidjson::Value* conditions = json::Find(item, "conditions"))
                for (const auto& c : json::Array(*conditions, what + " \"conditions\"")) {
                    const std::string cw =
                        what + " condition #" + std::to_string(transition.conditions.size());
                    json::CheckObject(c, cw);
                    AnimatorCondition condition;
                    condition.parameter =
                        json::String(json::Require(c, "parameter", cw), cw + " \"parameter\"");
                    condition.mode = ParseMode(json::String(json::Require(c, "mode", cw), cw + " \"mode\""),
                                               cw + " \"mode\"");
                    condition.threshold = json::OptionalNumber(c, "threshold", cw).value_or(0);
                    // The pointer goes into m_parameters, which no longer grows at this stage, so
                    // it stays valid for the type check below.
                    const AnimatorParameter* parameter = controller->FindParameter(condition.parameter);
                    if (!parameter) throw Error(cw + ": \"" + condition.parameter + "\" is not a parameter");
                    // With "speed" a float and "jump" a trigger, "greater" on "speed" passes and
                    // "greater" on "jump" throws.
                    if (!ModeFits(condition.mode, parameter->type))
                        throw Error(cw + ": the mode does not suit parameter \"" + condition.parameter +
                                    "\"");
                    transition.conditions.push_back(std::move(condition));
                }
            controller->m_transitions.push_back(std::move(transition));
        }
    return controller;
}

// Scans in file order and compares names exactly, giving null when there is no match. Parse keeps
// state names unique, so the first match is the only one. The pointer refers to an element of
// m_states: it lives no longer than the controller, and within Parse a later push_back may
// invalidate it.
const AnimatorState* AnimatorController::FindState(std::string_view name) const
{
    for (const auto& state : m_states)
        if (state.name == name) return &state;
    return nullptr;
}

// Works like FindState, over m_parameters; Parse uses it both to catch duplicate declarations and
// to resolve the names in conditions.
const AnimatorParameter* AnimatorController::FindParameter(std::string_view name) const
{
    for (const auto& parameter : m_parameters)
        if (parameter.name == name) return &parameter;
    return nullptr;
}

} // namespace tilehost::engine
