/*
 * Turns the JSON text of an animation clip into curves and events, and computes a curve's value at
 * a given time. AnimationClip::Parse reads the clip's own fields, then the curves through
 * ParseKeys, then the events, raising the clip's length as it meets later times. ParseKeys refuses
 * an empty key list and key times that do not strictly increase. AnimationCurve::Evaluate leans on
 * that order for its binary search and for dividing by the gap between two keys.
 */
#include "engine/assets/AnimationClip.h"

#include "engine/assets/JsonFields.h"
#include "engine/core/Error.h"
#include "engine/scene/ObjectTemplate.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tilehost::engine {

namespace {

WrapMode ParseWrapMode(const std::string& text, const std::string& what)
{
    if (text == "once") return WrapMode::Once;
    if (text == "loop") return WrapMode::Loop;
    if (text == "pingpong") return WrapMode::PingPong;
    if (text == "clamp") return WrapMode::ClampForever;
    throw Error(what + " must be \"once\", \"loop\", \"pingpong\" or \"clamp\"");
}

std::vector<Keyframe> ParseKeys(const rapidjson::Value& value, const std::string& what)
{
    std::vector<Keyframe> keys;
    bool linear = false;
    for (const auto& item : json::Array(value, what)) {
        const std::string key = what + " #" + std::to_string(keys.size());
        Keyframe frame;
        if (item.IsArray()) {
            const auto pair = json::Numbers(item, 2, key);
            frame = {pair[0], pair[1], 0, 0};
            linear = true;
        } else {
            json::CheckObject(item, key);
            frame.time =
                static_cast<float>(json::Number(json::Require(item, "time", key), key + " \"time\""));
            frame.value =
                static_cast<float>(json::Number(json::Require(item, "value", key), key + " \"value\""));
            frame.inTangent = static_cast<float>(json::OptionalNumber(item, "inTangent", key).value_or(0));
            frame.outTangent = static_cast<float>(json::OptionalNumber(item, "outTangent", key).value_or(0));
        }
        // Times are compared after narrowing to float, so two numbers that differ in the file but
        // round to the same float are refused too. The divisions by a time gap below and in
        // Evaluate need this.
        if (!keys.empty() && frame.time <= keys.back().time) throw Error(key + ": key times must increase");
        keys.push_back(frame);
    }
    if (keys.empty()) throw Error(what + " must hold at least one key");
    // [time, value] pairs make straight lines: tangents are the slopes of the segments.
    if (linear)
        for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
            // Keys [0, 0], [0.5, 10], [1, 0] give slopes 10 / 0.5 = 20 and then -20, so the middle
            // key arrives with 20 and leaves with -20. A single pair in the list makes the slopes
            // replace tangents given by object keys as well.
            const float slope = (keys[i + 1].value - keys[i].value) / (keys[i + 1].time - keys[i].time);
            keys[i].outTangent = slope;
            keys[i + 1].inTangent = slope;
        }
    return keys;
}

} // namespace

float AnimationCurve::Evaluate(float time) const
{
    if (keys.empty()) return 0;
    // These two checks also settle a curve with one key; past them `time` lies strictly between
    // the first and last of at least two keys.
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The first key later than `time` is neither begin() nor end() here, so the key before it
    // exists. A time exactly on a key makes that key `a`, with t = 0.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float span = b.time - a.time;
    const float t = (time - a.time) / span;
    const float t2 = t * t, t3 = t2 * t;
    // Tangents are slopes over time while t runs from 0 to 1, hence the factor `span`. Between (0,
    // 0) and (0.5, 10) with both tangents 20, time 0.25 gives t = 0.5 and 0 + 1.25 + 5 - 1.25 = 5,
    // halfway up the line.
    return (2 * t3 - 3 * t2 + 1) * a.value + (t3 - 2 * t2 + t) * span * a.outTangent +
           (-2 * t3 + 3 * t2) * b.value + (t3 - t2) * span * b.inTangent;
}

std::shared_ptr<AnimationClip> AnimationClip::Parse(std::string name, std::string_view text)
{
    const std::string where = "animation clip " + name;
    const rapidjson::Document document = ParseJsonDocument(text, where);
    json::CheckObject(document, where);
    std::shared_ptr<AnimationClip> clip(new AnimationClip(name));
    clip->m_frameRate = static_cast<float>(json::OptionalNumber(document, "frameRate", where).value_or(30));
    if (clip->m_frameRate <= 0) throw Error(where + ": \"frameRate\" must be positive");
    if (auto mode = json::OptionalString(document, "wrapMode", where))
        clip->m_wrapMode = ParseWrapMode(*mode, where + " \"wrapMode\"");

    if (const rapidjson::Value* curves = json::Find(document, "curves")) {
        for (const auto& item : json::Array(*curves, where + " \"curves\"")) {
            const std::string what = where + ": curve #" + std::to_string(clip->m_curves.size());
            json::CheckObject(item, what);
            AnimationCurve curve;
            curve.path = json::OptionalString(item, "path", what).value_or("");
            curve.type = json::OptionalString(item, "type", what).value_or("Transform");
            curve.property = json::String(json::Require(item, "property", what), what + " \"property\"");
            curve.keys = ParseKeys(json::Require(item, "keys", what), what + " key");
            // back() needs the non-empty list that ParseKeys guarantees, and must be read before
            // the curve is moved away.
            clip->m_length = std::max(clip->m_length, curve.keys.back().time);
            clip->m_curves.push_back(std::move(curve));
        }
    }
    if (const rapidjson::Value* events = json::Find(document, "events")) {
        for (const auto& item : json::Array(*events, where + " \"events\"")) {
            const std::string what = where + ": event #" + std::to_string(clip->m_events.size());
            json::CheckObject(item, what);
            AnimationEvent event;
            event.time =
                static_cast<float>(json::Number(json::Require(item, "time", what), what + " \"time\""));
            if (event.time < 0) throw Error(what + ": \"time\" must not be negative");
            event.functionName =
                json::String(json::Require(item, "functionName", what), what + " \"functionName\"");
            event.stringParameter = json::OptionalString(item, "stringParameter", what).value_or("");
            event.floatParameter =
                static_cast<float>(json::OptionalNumber(item, "floatParameter", what).value_or(0));
            const double integer = json::OptionalNumber(item, "intParameter", what).value_or(0);
            // The range is tested before the cast because converting a double that does not fit an
            // int is undefined. 3.0 passes, 2.5 does not.
            if (integer < INT_MIN || integer > INT_MAX || integer != std::floor(integer))
                throw Error(what + ": \"intParameter\" must be an integer");
            event.intParameter = static_cast<int>(integer);
            // An event after the last key lengthens the clip: keys ending at 1 and an event at 1.5
            // give a length of 1.5.
            clip->m_length = std::max(clip->m_length, event.time);
            clip->m_events.push_back(std::move(event));
        }
        // Sorting waits until the loop is done, so the event numbers in error messages are file
        // positions counted from 0.
        std::stable_sort(clip->m_events.begin(), clip->m_events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

} // namespace tilehost::engine
