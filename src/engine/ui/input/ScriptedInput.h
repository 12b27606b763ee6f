#pragma once
// Input read from a file for tests and headless runs (`tilehost run --input FILE`): JSON lines,
// one event per line, each queued at the start of the frame it names (frames count from 0, the
// first frame the engine runs). Blank lines and lines starting with '#' are skipped.
//
//   {"frame": 3, "type": "mousedown", "x": 100, "y": 80}          button 0 (also "button": 1, 2)
//   {"frame": 4, "type": "mouseup", "x": 100, "y": 80}
//   {"frame": 5, "type": "mousemove", "x": 120, "y": 80}
//   {"frame": 6, "type": "click", "x": 100, "y": 80}              mousedown now, mouseup a frame later
//   {"frame": 7, "type": "scroll", "x": 0, "y": -1}
//   {"frame": 8, "type": "touchbegan", "id": 0, "x": 10, "y": 10}  touchmoved, touchended, touchcanceled
//   {"frame": 9, "type": "keydown", "key": "escape"}               keyup; "key" a name or a code
//   {"frame": 9, "type": "text", "text": "你好"}
//   {"frame": 10, "type": "acceleration", "x": 0, "y": 0, "z": -1}
//   {"frame": 11, "type": "native", "object": "DOV/Platform", "method": "OnMessage", "text": "..."}
//
// Positions are window pixels from the top-left corner. A malformed line is a tilehost::Error
// naming the origin and the line number; nothing is queued then.
//
// Lines without "frame" are steps that look at the scene (wait for an object, tap it, swipe it,
// take a screenshot, loop until an object shows, quit): InputSteps.h has their format. The steps
// run one after another from frame 0; timed lines are queued at their frames all the same.
#include "engine/ui/input/Input.h"
#include "engine/ui/input/InputSteps.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tilehost::engine {

class ScriptedInput {
  public:
    static ScriptedInput Parse(std::string_view text, const std::string& origin);
    static ScriptedInput Load(const std::string& path);

    // Queues the events of `frame` (and of earlier frames not yet queued), then runs the steps
    // of that frame against `world` on a screen `screenHeight` pixels high.
    void Feed(std::int64_t frame, const World& world, int screenHeight);
    bool Done() const { return m_next >= m_events.size() && m_steps.Done(); }
    // Timed events and steps.
    std::size_t Size() const { return m_events.size() + m_steps.Size(); }

    const InputSteps& Steps() const { return m_steps; }
    // Where screenshot steps go (the run writes the frame); without one they are only counted.
    void SetScreenshotHandler(std::function<void(const std::string& file)> handler)
    {
        m_shoot = std::move(handler);
    }
    // A quit step ran.
    bool QuitAsked() const { return m_quit; }

  private:
    std::vector<std::pair<std::int64_t, InputEvent>> m_events; // by frame, file order within one
    std::size_t m_next = 0;
    InputSteps m_steps;
    std::function<void(const std::string&)> m_shoot;
    bool m_quit = false;
};

} // namespace tilehost::engine
