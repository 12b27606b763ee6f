/*
 * Keeps a widget's hover, press and selection flags and turns them into one look on its target
 * graphic. Events and setters change a flag, then call Evaluate, which derives the state, skips it
 * if already shown and hands it to the virtual DoStateTransition. Update polls the same
 * derivation, so a change in a canvas group shows without an event. Disabling clears the flags and
 * the look; enabling shows the current state afresh.
 */
#include "engine/ui/widgets/Selectable.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/canvas/CanvasGroup.h"
#include "engine/ui/events/EventSystem.h"
#include "engine/ui/graphics/Image.h"

namespace tilehost::engine {

void Selectable::Awake()
{
    if (m_targetGraphic.IsEmpty()) m_targetGraphic = GetGameObject().GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool interactable)
{
    if (interactable == m_interactable) return;
    m_interactable = interactable;
    // The flag is stored first, so anything that evaluates while the selection is being dropped
    // already finds Disabled.
    if (!interactable) {
        if (EventSystem* es = EventSystem::current();
            es && es->currentSelectedGameObject() == &GetGameObject())
            es->SetSelectedGameObject(nullptr);
    }
    Evaluate();
}

bool Selectable::IsInteractable() const
{
    return m_interactable && CanvasGroup::AllowsInteraction(GetGameObject());
}

void Selectable::SetTargetGraphic(Graphic* graphic)
{
    m_targetGraphic = graphic;
    Evaluate(true);
}

Selectable::SelectionState Selectable::CurrentSelectionState() const
{
    // The first match wins: a selected widget held down under the pointer is Pressed, and on
    // release becomes Selected, not Highlighted.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (m_pointerDown) return SelectionState::Pressed;
    if (m_hasSelection) return SelectionState::Selected;
    if (m_pointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select()
{
    if (EventSystem* es = EventSystem::current(); es && !es->alreadySelecting())
        es->SetSelectedGameObject(&GetGameObject());
}

void Selectable::Evaluate(bool instant)
{
    if (!IsActiveAndEnabled()) return;
    const SelectionState state = CurrentSelectionState();
    // m_shown starts as Normal, so without m_everShown a first evaluation to Normal would count as
    // shown already. An instant call repaints even an unchanged state, as a new target graphic
    // needs.
    if (m_everShown && state == m_shown && !instant) return;
    m_shown = state;
    m_everShown = true;
    DoStateTransition(state, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant)
{
    Graphic* target = m_targetGraphic.Get();
    if (target == nullptr) return;
    if (transition == Transition::ColorTint) {
        // Indexed by the SelectionState value, so the order must match the enum: Pressed is 2 and
        // takes pressedColor.
        const Color tints[] = {colors.normalColor, colors.highlightedColor, colors.pressedColor,
                               colors.selectedColor, colors.disabledColor};
        target->CrossFadeColor(tints[static_cast<int>(state)] * colors.colorMultiplier,
                               instant ? 0 : colors.fadeDuration, true, true);
    } else if (transition == Transition::SpriteSwap) {
        auto* image = dynamic_cast<Image*>(target);
        if (image == nullptr) return;
        // Same indexing; Normal passes null, just as OnDisable does to undo the swap.
        const std::shared_ptr<Sprite> sprites[] = {nullptr, spriteState.highlightedSprite,
                                                   spriteState.pressedSprite, spriteState.selectedSprite,
                                                   spriteState.disabledSprite};
        image->SetOverrideSprite(sprites[static_cast<int>(state)]);
    }
}

void Selectable::OnPointerEnter(PointerEventData&)
{
    m_pointerInside = true;
    Evaluate();
}

void Selectable::OnPointerExit(PointerEventData&)
{
    m_pointerInside = false;
    Evaluate();
}

void Selectable::OnPointerDown(PointerEventData& data)
{
    if (data.button != PointerEventData::InputButton::Left) return;
    if (IsInteractable()) Select();
    // Recorded even when not interactable: Disabled hides it, but the widget shows Pressed if it
    // becomes interactable before the release.
    m_pointerDown = true;
    Evaluate();
}

void Selectable::OnPointerUp(PointerEventData& data)
{
    if (data.button != PointerEventData::InputButton::Left) return;
    m_pointerDown = false;
    Evaluate();
}

void Selectable::OnSelect(BaseEventData&)
{
    m_hasSelection = true;
    Evaluate();
}

void Selectable::OnDeselect(BaseEventData&)
{
    m_hasSelection = false;
    Evaluate();
}

void Selectable::OnEnable()
{
    m_everShown = false;
    Evaluate(true);
}

void Selectable::OnDisable()
{
    // An exit, release or deselect missed while disabled would otherwise leave a stale flag for
    // the next enable.
    m_pointerInside = m_pointerDown = m_hasSelection = false;
    if (transition == Transition::ColorTint) {
        if (Graphic* g = m_targetGraphic.Get()) g->CrossFadeColor({1, 1, 1, 1}, 0, true, true);
    } else if (transition == Transition::SpriteSwap) {
        if (auto* image = dynamic_cast<Image*>(m_targetGraphic.Get())) image->SetOverrideSprite(nullptr);
    }
}

void Selectable::Update()
{
    if (CurrentSelectionState() != m_shown) Evaluate();
}

} // namespace tilehost::engine
