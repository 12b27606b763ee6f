/*
 * Turns queued platform events into the input state that is read during a frame. Queue only stores
 * events; BeginFrame clears what belonged to the previous frame, then applies the queue in order,
 * and the query methods read the result. Everything lives in the shared state s, so presses,
 * releases, scroll and typed text last until the next BeginFrame, while held keys and buttons
 * persist until their release arrives. Key names are translated to codes separately, at the end.
 */
#include "engine/ui/input/Input.h"

#include "engine/core/Error.h"
#include "engine/platform/NativeMessages.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tilehost::engine {

namespace {
bool Contains(const std::vector<int>& list, int key)
{
    return std::find(list.begin(), list.end(), key) != list.end();
}
} // namespace

void Input::Queue(InputEvent event)
{
    s.queued.push_back(std::move(event));
}

void Input::Reset()
{
    // Also drops events still waiting in the queue and forgets held keys. The filter is kept
    // outside this state and stays in place.
    s = InputState{};
}

void Input::BeginFrame(int screenHeight)
{
    // Only the changes of a single frame are cleared; held keys and buttons carry over.
    s.down.clear();
    s.up.clear();
    for (int b = 0; b < 3; ++b)
        s.buttonsDown[b] = s.buttonsUp[b] = false;
    s.scroll = {};
    s.typed.clear();
    // Touches that ended last frame go; the others stand still until an event moves them.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // The queue is moved out first, so an event queued while these are handled waits for the next
    // frame and does not disturb the loop.
    auto events = std::move(s.queued);
    s.queued.clear();
    const float h = static_cast<float>(screenHeight);
    for (const InputEvent& e : events) {
        // A filter that returns true consumes the event before it can change any state.
        if (s_filter && s_filter(e)) continue;
        // Event y grows downwards and the state's y upwards: 100 on a screen 720 high becomes 620.
        // Scroll and acceleration use the raw values instead.
        const Vector2 p{e.x, h - e.y};
        auto touch = [&]() -> Touch* {
            for (Touch& t : s.touches)
                if (t.fingerId == e.id) return &t;
            return nullptr;
        };
        // Keeps the array index in range; a button number above 2 counts as 2.
        const int button = std::clamp(e.button, 0, 2);
        switch (e.type) {
        case InputEventType::KeyDown:
            // Repeats sent while a key is held are ignored, so it is reported as down once per
            // press.
            if (!Contains(s.held, e.key)) {
                s.held.push_back(e.key);
                s.down.push_back(e.key);
            }
            break;
        case InputEventType::KeyUp:
            // A release without a known press is ignored. A key pressed and released between two
            // frames ends up in both down and up, but not in held.
            if (Contains(s.held, e.key)) {
                std::erase(s.held, e.key);
                s.up.push_back(e.key);
            }
            break;
        case InputEventType::Text:
            s.typed += e.text;
            break;
        case InputEventType::MouseMove:
            s.mousePosition = p;
            s.mouseSeen = true;
            break;
        case InputEventType::MouseDown:
            s.mousePosition = p;
            s.mouseSeen = true;
            if (!s.buttons[button]) s.buttonsDown[button] = true;
            s.buttons[button] = true;
            break;
        case InputEventType::MouseUp:
            s.mousePosition = p;
            // The up flag needs a recorded press, though the position is updated either way.
            if (s.buttons[button]) s.buttonsUp[button] = true;
            s.buttons[button] = false;
            break;
        case InputEventType::Scroll:
            // Several scroll events in one frame add up.
            s.scroll = s.scroll + Vector2{e.x, e.y};
            break;
        case InputEventType::TouchBegan:
            if (Touch* t = touch()) { // a finger that never ended: start it again
                t->position = p;
                t->phase = TouchPhase::Began;
            } else {
                s.touches.push_back({e.id, p, {}, TouchPhase::Began, 1});
            }
            break;
        case InputEventType::TouchMoved:
            if (Touch* t = touch()) {
                // Deltas accumulate over the frame: moves from 10 to 14 and then to 20 give 10.
                t->deltaPosition = t->deltaPosition + (p - t->position);
                t->position = p;
                // Began survives movement in the same frame, so readers still see that the touch
                // is new.
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            }
            break;
        case InputEventType::TouchEnded:
        case InputEventType::TouchCanceled:
            if (Touch* t = touch()) {
                t->deltaPosition = t->deltaPosition + (p - t->position);
                t->position = p;
                t->phase = e.type == InputEventType::TouchEnded ? TouchPhase::Ended : TouchPhase::Canceled;
            }
            break;
        case InputEventType::Acceleration:
            s.acceleration = {e.x, e.y, e.z};
            break;
        case InputEventType::NativeMessage:
            // Passed on at once and not kept in the input state.
            NativeMessages::Post({e.object, e.method, e.text});
            break;
        }
    }
}

bool Input::GetKey(int key)
{
    return Contains(s.held, key);
}

bool Input::GetKeyDown(int key)
{
    return Contains(s.down, key);
}

bool Input::GetKeyUp(int key)
{
    return Contains(s.up, key);
}

bool Input::anyKey()
{
    return !s.held.empty() || s.buttons[0] || s.buttons[1] || s.buttons[2];
}

bool Input::anyKeyDown()
{
    return !s.down.empty() || s.buttonsDown[0] || s.buttonsDown[1] || s.buttonsDown[2];
}

bool Input::GetMouseButton(int button)
{
    // A button outside 0 to 2 reads as not pressed, whereas GetTouch throws on a bad index.
    return button >= 0 && button < 3 && s.buttons[button];
}

bool Input::GetMouseButtonDown(int button)
{
    return button >= 0 && button < 3 && s.buttonsDown[button];
}

bool Input::GetMouseButtonUp(int button)
{
    return button >= 0 && button < 3 && s.buttonsUp[button];
}

Touch Input::GetTouch(int index)
{
    if (index < 0 || index >= touchCount())
        throw Error("touch index " + std::to_string(index) + " is out of range (" +
                    std::to_string(touchCount()) + " touches)");
    return s.touches[static_cast<std::size_t>(index)];
}

int Input::KeyCodeFromName(std::string_view name)
{
    // Case, spaces and underscores are dropped, so "Left Shift" and "left_shift" both match
    // "leftshift". A lone space becomes empty, so that key needs the word "space".
    std::string n;
    for (char c : name)
        if (c != ' ' && c != '_') n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A single printable character is its own code, after lowering: "A" gives 97.
    if (n.size() == 1 && static_cast<unsigned char>(n[0]) >= 32 && static_cast<unsigned char>(n[0]) < 127)
        return n[0];
    static const std::pair<const char*, int> names[] = {
        {"backspace", 8},     {"tab", 9},          {"return", 13},     {"enter", 13},
        {"escape", 27},       {"space", 32},       {"backquote", 96},  {"delete", 127},
        {"up", 273},          {"uparrow", 273},    {"down", 274},      {"downarrow", 274},
        {"right", 275},       {"rightarrow", 275}, {"left", 276},      {"leftarrow", 276},
        {"insert", 277},      {"home", 278},       {"end", 279},       {"pageup", 280},
        {"pagedown", 281},    {"rightshift", 303}, {"leftshift", 304}, {"rightcontrol", 305},
        {"leftcontrol", 306}, {"rightalt", 307},   {"leftalt", 308},
    };
    for (const auto& [key, code] : names)
        if (n == key) return code;
    if (n.size() >= 2 && n[0] == 'f') {
        const int f = std::atoi(n.c_str() + 1);
        // atoi stops at the first non-digit, so the number is written back and compared, which
        // rejects "f05" and "f1x". "f5" gives 286.
        if (f >= 1 && f <= 15 && std::to_string(f) == n.substr(1)) return 281 + f;
    }
    return -1;
}

// For callers that cannot go on without a valid key: throws where KeyCodeFromName returns -1.
int Input::RequireKey(std::string_view name)
{
    const int code = KeyCodeFromName(name);
    if (code < 0) throw Error("unknown key name '" + std::string(name) + "'");
    return code;
}

} // namespace tilehost::engine
