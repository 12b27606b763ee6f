#pragma once
// The fingers of one frame as the gesture components see them: every touch, or, when no finger
// touches the screen, the left mouse button as finger 0. Positions are screen pixels from the
// bottom-left corner, as Input gives them.
#include "engine/core/Vector.h"

#include <vector>

namespace tilehost::engine {

class GameObject;

struct Finger {
    int index = 0;
    Vector2 position;
    bool began = false; // went down this frame
    bool ended = false; // lifted (or cancelled) this frame
};

std::vector<Finger> CurrentFingers();

// Whether the screen point falls on the object: on its rectangle, as turned and scaled, for a
// rect transform; any point for an object without one.
bool ScreenPointOnObject(const GameObject& go, Vector2 point);

float Distance(Vector2 a, Vector2 b);

} // namespace tilehost::engine
