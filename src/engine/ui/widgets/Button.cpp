/*
 * Raises the click event through Press, which left clicks and submits share, while the button is
 * active and interactable.
 */
#include "engine/ui/widgets/Button.h"

namespace tilehost::engine {

void Button::Press()
{
    if (IsActiveAndEnabled() && IsInteractable()) m_onClick->Invoke();
}

void Button::OnPointerClick(PointerEventData& data)
{
    if (data.button == PointerEventData::InputButton::Left) Press();
}

void Button::OnSubmit(BaseEventData&)
{
    Press();
}

} // namespace tilehost::engine
