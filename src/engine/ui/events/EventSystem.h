#pragma once
// Turns input into UI events once per frame (the UI's input phase calls Process): for the mouse
// (pointer -1 for the left button, -2 right, -3 middle) and each touch (its finger id) it
// raycasts, sends enter and exit as the pointer moves between objects, down and up, click when
// released over what was pressed, begin-drag once the pointer moved `pixelDragThreshold` pixels
// from where it was pressed, drag and end-drag, drop, and scroll; the selected object gets
// update-selected every frame, submit on Return and cancel on Escape. Pressing elsewhere
// deselects. `current` is the most recently enabled event system.
#include "engine/scene/Behaviour.h"
#include "engine/ui/events/EventData.h"

#include <map>
#include <vector>

namespace tilehost::engine {

class EventSystem : public Behaviour {
  public:
    static EventSystem* current();

    int pixelDragThreshold = 10;
    bool sendNavigationEvents = true;
    Handle<GameObject> firstSelectedGameObject;

    GameObject* currentSelectedGameObject() const { return m_selected.Get(); }
    // Deselects the old object and selects the new one (nullptr: none).
    void SetSelectedGameObject(GameObject* selected);
    bool alreadySelecting() const { return m_selecting; }

    // Every hit at the data's position, front-most first across canvases.
    void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const;
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // The state of a pointer seen this frame or still pressed; nullptr when there is none.
    const PointerEventData* GetPointerData(int pointerId) const;

    // One frame of input; `unscaledTime` times double clicks.
    void Process(double unscaledTime);

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ProcessPointer(PointerEventData& data, bool pressed, bool released, bool hover);
    void Press(PointerEventData& data, GameObject* over);
    void Release(PointerEventData& data, GameObject* over);
    void Drag(PointerEventData& data);
    void ExitAndEnter(PointerEventData& data, GameObject* newEnter);
    void DeselectIfSelectionChanged(GameObject* over);
    PointerEventData& Pointer(int id, Vector2 position, bool& created);

    std::map<int, PointerEventData> m_pointers;
    Handle<GameObject> m_selected;
    bool m_selecting = false;
    double m_now = 0;
};

} // namespace tilehost::engine
