/*
 * Turns touches or the left mouse button into one list of fingers per frame, and offers the hit
 * test and distance that gesture code needs.
 */
#include "engine/input/gestures/Fingers.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/input/Input.h"

#include <cmath>

namespace tilehost::engine {

std::vector<Finger> CurrentFingers()
{
    std::vector<Finger> fingers;
    for (const Touch& touch : Input::Touches()) {
        const bool ended = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        fingers.push_back({touch.fingerId, touch.position, touch.phase == TouchPhase::Began, ended});
    }
    // The button-up test keeps finger 0 in the list for the frame of its release; without it no
    // finger with `ended` set would be reported for the mouse.
    if (fingers.empty() && (Input::GetMouseButton(0) || Input::GetMouseButtonUp(0)))
        fingers.push_back(
            {0, Input::mousePosition(), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0)});
    return fingers;
}

bool ScreenPointOnObject(const GameObject& go, Vector2 point)
{
    const auto* rect = dynamic_cast<const RectTransform*>(&go.GetTransform());
    if (rect == nullptr) return true;
    return rect->ContainsWorldPoint(point);
}

float Distance(Vector2 a, Vector2 b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace tilehost::engine
