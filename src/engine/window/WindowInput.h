#pragma once
// Turns a window's SDL events into the engine's input events: the mouse is the mouse and also
// touch 0 while its left button is held (a desktop stands in for a phone), the wheel scrolls,
// keys go by the engine's key codes, typed text as text. Positions are window pixels from the
// top-left; with a scaled window SDL has already mapped them to the frame's logical pixels.
#include "engine/ui/input/Input.h"

#include <vector>

union SDL_Event;

namespace tilehost::engine {

// The engine key code of an SDL keycode; 0 for keys the engine has no code for.
int KeyCodeFromSdl(int sdlKey);

// The input events `event` stands for (none for events input does not care about).
std::vector<InputEvent> InputEventsFrom(const SDL_Event& event);

// Queues them on Input (what a Window's event handler does).
void QueueWindowInput(const SDL_Event& event);

} // namespace tilehost::engine
