/*
 * Translates one SDL event into zero or more engine input events and queues them in order.
 * InputEventsFrom only builds the list and keeps no state between calls, so the held left button
 * is read from SDL's own event data. QueueWindowInput passes the result to Input.
 */
#include "engine/window/WindowInput.h"

#include <SDL.h>

namespace tilehost::engine {

int KeyCodeFromSdl(int sdlKey)
{
    // Printable ASCII, backspace, tab, return, escape and delete share their codes.
    if (sdlKey >= 8 && sdlKey <= 127) return sdlKey;
    // SDL builds the codes of these keys from scancodes with a high bit set, so none of them falls
    // into the range returned above.
    switch (sdlKey) {
    case SDLK_UP:
        return 273;
    case SDLK_DOWN:
        return 274;
    case SDLK_RIGHT:
        return 275;
    case SDLK_LEFT:
        return 276;
    case SDLK_INSERT:
        return 277;
    case SDLK_HOME:
        return 278;
    case SDLK_END:
        return 279;
    case SDLK_PAGEUP:
        return 280;
    case SDLK_PAGEDOWN:
        return 281;
    case SDLK_RSHIFT:
        return 303;
    case SDLK_LSHIFT:
        return 304;
    case SDLK_RCTRL:
        return 305;
    case SDLK_LCTRL:
        return 306;
    case SDLK_RALT:
        return 307;
    case SDLK_LALT:
        return 308;
    default:
        break;
    }
    // F1 gives 282 and F12 gives 293; F13 continues at 294. Two ranges are needed because SDL's
    // codes for F12 and F13 are not adjacent.
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return 282 + (sdlKey - SDLK_F1);
    if (sdlKey >= SDLK_F13 && sdlKey <= SDLK_F15) return 294 + (sdlKey - SDLK_F13);
    return 0;
}

namespace {

// SDL counts the middle button before the right one, here it is the other way round. The -1 for
// other buttons makes the caller drop the event.
int ButtonFromSdl(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

InputEvent At(InputEventType type, float x, float y)
{
    InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    return e;
}

} // namespace

std::vector<InputEvent> InputEventsFrom(const SDL_Event& event)
{
    std::vector<InputEvent> events;
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        const auto x = static_cast<float>(event.motion.x), y = static_cast<float>(event.motion.y);
        events.push_back(At(InputEventType::MouseMove, x, y));
        // The motion's state holds the buttons down during the move, so moving without the left
        // button yields no touch.
        if (event.motion.state & SDL_BUTTON_LMASK) events.push_back(At(InputEventType::TouchMoved, x, y));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int button = ButtonFromSdl(event.button.button);
        if (button < 0) break;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        const auto x = static_cast<float>(event.button.x), y = static_cast<float>(event.button.y);
        // The move comes first, so the pointer is at the press position before the press is
        // handled. A left press gives MouseMove, MouseDown, TouchBegan; a right press only the
        // first two.
        events.push_back(At(InputEventType::MouseMove, x, y));
        InputEvent press = At(down ? InputEventType::MouseDown : InputEventType::MouseUp, x, y);
        press.button = button;
        events.push_back(press);
        if (button == 0)
            events.push_back(At(down ? InputEventType::TouchBegan : InputEventType::TouchEnded, x, y));
        break;
    }
    case SDL_MOUSEWHEEL: {
        // A flipped wheel reports its amounts negated, so 2 becomes -2 here. For Scroll, x and y
        // carry the wheel amounts, not a position.
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        events.push_back(
            At(InputEventType::Scroll, event.wheel.preciseX * flip, event.wheel.preciseY * flip));
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (event.key.repeat) break; // held keys stay down; repeats are no new presses
        const int key = KeyCodeFromSdl(event.key.keysym.sym);
        if (key == 0) break;
        InputEvent e;
        e.type = event.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp;
        e.key = key;
        events.push_back(e);
        break;
    }
    case SDL_TEXTINPUT: {
        InputEvent e;
        e.type = InputEventType::Text;
        e.text = event.text.text;
        events.push_back(e);
        break;
    }
    default:
        break;
    }
    return events;
}

void QueueWindowInput(const SDL_Event& event)
{
    // The list is a temporary that lives until the loop ends, so its events can be moved out.
    for (InputEvent& e : InputEventsFrom(event))
        Input::Queue(std::move(e));
}

} // namespace tilehost::engine
