#pragma once
// An animation clip: curves over named properties of an object hierarchy, plus named events at
// times, read from JSON. The legacy animation and the animator play it; events reach the
// scripts' relays.
//
//   {"frameRate": 30, "wrapMode": "loop",           both optional (30, "once")
//    "curves": [{"path": "arm/hand", "type": "Transform", "property": "localPosition.x",
//                "keys": [[0, 0], [0.5, 10], [1, 0]]}],           time, value: straight lines
//    "events": [{"time": 0.5, "functionName": "OnStep",
//                "stringParameter": "left", "floatParameter": 0, "intParameter": 0}]}
//
// A key may also be {"time": t, "value": v, "inTangent": a, "outTangent": b} for a smooth
// (Hermite) segment. Key times must be strictly increasing; event times within the clip.
// The length is the last key or event time.
#include "engine/assets/Asset.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tilehost::engine {

enum class WrapMode { Once, Loop, PingPong, ClampForever };

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

struct AnimationCurve {
    std::string path;     // child path from the animated object ("" for itself)
    std::string type;     // component class ("Transform", "RectTransform", ...)
    std::string property; // "localPosition.x", "m_Color.a", ...
    std::vector<Keyframe> keys;

    // The value at `time`, held at the first and last keys outside them.
    float Evaluate(float time) const;
};

struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
};

class AnimationClip : public Asset {
  public:
    // Throws tilehost::Error naming `name` and the curve or event at fault.
    static std::shared_ptr<AnimationClip> Parse(std::string name, std::string_view json);

    float Length() const { return m_length; }
    float FrameRate() const { return m_frameRate; }
    WrapMode GetWrapMode() const { return m_wrapMode; }
    const std::vector<AnimationCurve>& Curves() const { return m_curves; }
    // In time order (file order among equal times).
    const std::vector<AnimationEvent>& Events() const { return m_events; }

  private:
    explicit AnimationClip(std::string name) : Asset(std::move(name)) {}

    float m_length = 0;
    float m_frameRate = 30;
    WrapMode m_wrapMode = WrapMode::Once;
    std::vector<AnimationCurve> m_curves;
    std::vector<AnimationEvent> m_events;
};

} // namespace tilehost::engine
