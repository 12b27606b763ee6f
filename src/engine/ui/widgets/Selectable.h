#pragma once
// The base of widgets that react to the pointer: interactable or not (a disabled canvas group
// above makes it not), and a look per state (normal, highlighted, pressed, selected, disabled)
// shown by tinting its target graphic with a fade, by swapping the target image's sprite, or
// not at all.
#include "engine/assets/Sprite.h"
#include "engine/core/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/canvas/Graphic.h"
#include "engine/ui/events/EventHandlers.h"

#include <memory>

namespace tilehost::engine {

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
    Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

struct SpriteState {
    std::shared_ptr<Sprite> highlightedSprite, pressedSprite, selectedSprite, disabledSprite;
};

class Selectable : public Behaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
  public:
    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2 };
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    bool GetInteractable() const { return m_interactable; }
    void SetInteractable(bool interactable);
    // Interactable, and allowed by the canvas groups above it.
    bool IsInteractable() const;

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    Graphic* GetTargetGraphic() const { return m_targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* graphic);
    Handle<Graphic> TargetGraphicRef() const { return m_targetGraphic; } // the scene field
    void SetTargetGraphicRef(Handle<Graphic> graphic) { SetTargetGraphic(graphic.Get()); }

    SelectionState CurrentSelectionState() const;
    // Selects this object in the current event system.
    void Select();

    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override; // follows canvas groups switching interaction
    void Evaluate(bool instant = false);
    virtual void DoStateTransition(SelectionState state, bool instant);

  private:
    bool m_interactable = true;
    Handle<Graphic> m_targetGraphic;
    bool m_pointerInside = false, m_pointerDown = false, m_hasSelection = false;
    SelectionState m_shown = SelectionState::Normal;
    bool m_everShown = false;
};

} // namespace tilehost::engine
