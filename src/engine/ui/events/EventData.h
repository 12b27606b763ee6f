#pragma once
// What event handlers get: the selection state (BaseEventData), a pointer's state (position,
// delta, press position, buttons, click count, what it entered, pressed and drags, and what the
// raycast hit), and a navigation direction (AxisEventData). Positions are screen pixels from
// the bottom-left corner.
#include "engine/core/Vector.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"

#include <vector>

namespace tilehost::engine {

class EventSystem;
class BaseRaycaster;

struct RaycastResult {
    Handle<GameObject> gameObject;
    BaseRaycaster* module = nullptr;
    float distance = 0;
    int index = 0;        // position among all hits of one raycast
    int depth = 0;        // draw order within its canvas
    int sortingOrder = 0; // of its canvas
    Vector2 screenPosition;
    bool IsValid() const { return !gameObject.IsNull(); }
    GameObject* GetGameObject() const { return gameObject.Get(); }
};

class BaseEventData {
  public:
    virtual ~BaseEventData() = default;
    // Marks the event handled.
    void Use() { m_used = true; }
    void Reset() { m_used = false; }
    bool used() const { return m_used; }
    GameObject* selectedObject() const;

  private:
    bool m_used = false;
};

class PointerEventData : public BaseEventData {
  public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    int pointerId = -1; // -1, -2, -3: mouse buttons; touches: their finger
    Vector2 position, delta, pressPosition, scrollDelta;
    float clickTime = 0; // unscaled seconds of the last press
    int clickCount = 0;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    bool dragging = false;
    InputButton button = InputButton::Left;
    Handle<GameObject> pointerEnter, pointerPress, rawPointerPress, lastPress, pointerDrag;
    RaycastResult pointerCurrentRaycast, pointerPressRaycast;
    std::vector<Handle<GameObject>> hovered;

    bool IsPointerMoving() const { return delta.x * delta.x + delta.y * delta.y > 0; }
    bool IsScrolling() const { return scrollDelta.x * scrollDelta.x + scrollDelta.y * scrollDelta.y > 0; }
    GameObject* enterObject() const { return pointerEnter.Get(); }
    GameObject* pressObject() const { return pointerPress.Get(); }
    GameObject* dragObject() const { return pointerDrag.Get(); }
};

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

class AxisEventData : public BaseEventData {
  public:
    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

} // namespace tilehost::engine
