#pragma once
// The steps of a scripted input file: what a tester does, in order, looking at the scene rather
// than at the clock, so that a run does not depend on how fast a server answers. Each step starts
// when the one before it has finished; a step that acts (a tap, a swipe) ends on the frame of its
// last event and the next one starts a frame later. Paths name objects as ScenePath.h describes.
//
//   {"wait": "Overlay/Login"}                     until the object is active in the hierarchy
//   {"wait": 30}                                  30 frames
//   {"tap": "Overlay/Login/LoginButton"}          waits for it, then a touch down at the centre of
//                                                 its rect and up on the next frame
//   {"swipe": "Overlay/Lobby/Rooms", "dx": 0, "dy": -300, "frames": 8}
//                                                 waits for it, touches its centre and moves by dx,
//                                                 dy window pixels (y down: dy < 0 is up) over
//                                                 `frames` frames (default 5), then lifts
//   {"screenshot": "lobby.png"}                   this frame as a PNG (where: the run decides); the
//                                                 next step starts on the next frame
//   {"until": "Overlay/Table/RoundEnd", "max": 60, "do": [
//       {"tap": "Overlay/Table/Prompt/Win"},
//       {"when": "Overlay/Table/YourTurn", "swipe": "Overlay/Table/Hand/#last", "dy": -150}]}
//                                                 until the object is active: each frame the first
//                                                 choice whose "when" (default: its own target) is
//                                                 active acts; then the loop lets the game answer
//                                                 until that "when" object is gone or `settle`
//                                                 frames passed (default 30). At most `max`
//                                                 actions (default 100)
//   {"quit": true}                                ends the run
//
// Waiting steps fail after "timeout" frames (default 600; 6000 for "until"). A failed step stops
// the steps for good and its message names the file, the line and what was missing. Timeouts
// count frames, not seconds: paced (tilehost run --fps 60) a frame lasts at least a 60th of a
// second, unpaced (--fps 0) it may last far less, so a run that waits on a server stays paced.
#include "engine/core/Vector.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tilehost::engine {

class World;
struct InputEvent;

class InputSteps {
  public:
    // Reads one step line (a JSON object without "frame"); throws tilehost::Error for a bad one.
    void Add(const rapidjson::Value& line, int lineNumber, std::string_view text);
    void SetOrigin(std::string origin) { m_origin = std::move(origin); }

    struct Hooks {
        std::function<void(InputEvent)> queue;              // an input event for this frame
        std::function<void(const std::string& file)> shoot; // a screenshot of this frame
        std::function<void()> quit;
    };
    // Runs the steps of one frame against the scene as it is.
    void Run(const World& world, int screenHeight, const Hooks& hooks);

    bool Empty() const { return m_steps.empty(); }
    bool Done() const { return m_next >= m_steps.size(); }
    std::size_t Size() const { return m_steps.size(); }
    std::size_t Finished() const { return std::min(m_next, m_steps.size()); }
    // The message of the step that failed; empty while none has.
    const std::string& Failure() const { return m_failure; }
    // "self-play.jsonl:12: {"tap": ...}" for the step running now (empty when done).
    std::string Current() const;

  private:
    struct Gesture {
        std::string target;
        float dx = 0, dy = 0;
        int frames = 1; // 1: a tap
    };
    struct Choice {
        std::string when;
        Gesture gesture;
    };
    enum class Kind { WaitFor, WaitFrames, Act, Screenshot, Until, Quit };
    struct Step {
        Kind kind = Kind::WaitFrames;
        int line = 0;
        std::string text;
        std::string path; // WaitFor's object, Until's goal, Screenshot's file
        std::int64_t frames = 0;
        std::int64_t timeout = 600;
        Gesture gesture;
        std::vector<Choice> choices;
        int max = 100, settle = 30;
    };
    // What a running step holds between frames.
    struct Progress {
        std::int64_t waited = 0;
        int tick = -1; // of the gesture in motion; -1: none
        Vector2 from;
        Gesture gesture;
        bool finished = false;
        int actions = 0;
        std::string settleOn;
        int settled = -1; // frames the loop has let the game answer; -1: not settling
    };

    // true when the step is over and the next may start this frame.
    bool Advance(Step& step, const World& world, int screenHeight, const Hooks& hooks);
    bool StartGesture(const Gesture& gesture, const World& world, int screenHeight, std::string& missing);
    void TickGesture(const Hooks& hooks);
    void Fail(const Step& step, const std::string& what);

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    Progress m_progress;
    std::string m_origin;
    std::string m_failure;
};

} // namespace tilehost::engine
