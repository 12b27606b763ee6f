#pragma once
// The input state scripts and the event system read each frame: keys, mouse buttons and
// position, the scroll wheel, touches with their phases, the device's acceleration and the text
// typed. Input sources (the window, a scripted input file) queue InputEvents at any time on the
// main thread; the UI applies them at the start of the next frame's input phase, so that
// GetKeyDown and friends are true for exactly one frame.
//
// Positions in events are window pixels from the TOP-left (as windows report them); what Input
// returns is from the BOTTOM-left, y up, as UI raycasts use them.
// Key codes: ASCII for printable keys and 8 backspace, 9 tab, 13 return, 27 escape, 127 delete;
// 273 up, 274 down, 275 right, 276 left, 277 insert, 278 home, 279 end, 280 page up, 281 page
// down, 282.. F1..F15, 303 right shift, 304 left shift, 305 right control, 306 left control,
// 307 right alt, 308 left alt. KeyCodeFromName maps names ("a", "escape", "return", "up") to them.
#include "engine/core/Vector.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tilehost::engine {

enum class InputEventType {
    KeyDown,
    KeyUp,
    Text,
    MouseMove,
    MouseDown,
    MouseUp,
    Scroll,
    TouchBegan,
    TouchMoved,
    TouchEnded,
    TouchCanceled,
    Acceleration,
    NativeMessage,
};

struct InputEvent {
    InputEventType type = InputEventType::MouseMove;
    int key = 0;                // KeyDown / KeyUp
    int button = 0;             // MouseDown / MouseUp: 0 left, 1 right, 2 middle
    int id = 0;                 // touches: the finger
    float x = 0, y = 0, z = 0;  // positions (top-left origin), scroll deltas, acceleration
    std::string text;           // Text: UTF-8; NativeMessage: the message
    std::string object, method; // NativeMessage
};

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    Vector2 position;      // bottom-left origin
    Vector2 deltaPosition; // since the previous frame
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

// What Input holds between frames.
struct InputState {
    std::vector<InputEvent> queued;
    std::vector<int> held, down, up;
    bool buttons[3] = {false, false, false};
    bool buttonsDown[3] = {false, false, false};
    bool buttonsUp[3] = {false, false, false};
    Vector2 mousePosition, scroll;
    bool mouseSeen = false;
    std::vector<Touch> touches;
    Vector3 acceleration;
    std::string typed;
};

class Input {
  public:
    static void Queue(InputEvent event);
    // Applies what was queued (the UI's input phase calls it once per frame).
    static void BeginFrame(int screenHeight);
    // Back to no keys, buttons, touches or queued events.
    static void Reset();
    // Sees every event before it is applied (the GUI overlay); an event it returns true for is
    // taken and never reaches the input state. Empty: none.
    using EventFilter = std::function<bool(const InputEvent&)>;
    static void SetEventFilter(EventFilter filter) { s_filter = std::move(filter); }

    static bool GetKey(int key);
    static bool GetKeyDown(int key);
    static bool GetKeyUp(int key);
    // By name; an unknown name is a tilehost::Error naming it.
    static bool GetKey(std::string_view name) { return GetKey(RequireKey(name)); }
    static bool GetKeyDown(std::string_view name) { return GetKeyDown(RequireKey(name)); }
    static bool GetKeyUp(std::string_view name) { return GetKeyUp(RequireKey(name)); }
    static bool anyKey();
    static bool anyKeyDown();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition() { return s.mousePosition; }
    static Vector2 mouseScrollDelta() { return s.scroll; }
    static bool mousePresent() { return s.mouseSeen; }

    static int touchCount() { return static_cast<int>(s.touches.size()); }
    // Index 0..touchCount-1; others are a tilehost::Error.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& Touches() { return s.touches; }

    static Vector3 acceleration() { return s.acceleration; }
    static const std::string& inputString() { return s.typed; }

    // -1 for an unknown name.
    static int KeyCodeFromName(std::string_view name);

  private:
    static int RequireKey(std::string_view name);
    static inline InputState s;
    static inline EventFilter s_filter;
};

} // namespace tilehost::engine
