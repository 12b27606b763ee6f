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
#include "engine/ui/input/Input.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tilehost::engine {

class ScriptedInput {
  public:
    static ScriptedInput Parse(std::string_view text, const std::string& origin);
    static ScriptedInput Load(const std::string& path);

    // Queues the events of `frame` (and of earlier frames not yet queued).
    void Feed(std::int64_t frame);
    bool Done() const { return m_next >= m_events.size(); }
    std::size_t Size() const { return m_events.size(); }

  private:
    std::vector<std::pair<std::int64_t, InputEvent>> m_events; // by frame, file order within one
    std::size_t m_next = 0;
};

} // namespace tilehost::engine
