/*
 * Keeps one Look of a button on screen by toggling child objects. Awake finds the children and
 * hooks the pointer events; after that, presses choose between Normal and Pressed, while Update
 * moves to and from Disabled. Each change goes through Show, so the children and m_shown stay in
 * step.
 */
#include "host/ui/effects/ButtonEffect.h"

#include "host/ui/common/GameObjectExt.h"
#include "host/ui/common/UIEventListener.h"

namespace tilehost::host {

namespace {
void SetShown(engine::Component* c, bool active)
{
    if (c != nullptr) c->GetGameObject().SetActive(active);
}
} // namespace

void ButtonEffect::FindTexts()
{
    engine::GameObject* go = &GetGameObject();
    m_normaltext = GameObjectExt::FindComp<engine::Text>(go, "Text_Normal");
    m_presstext = GameObjectExt::FindComp<engine::Text>(go, "Text_Press");
    m_disabledtext = GameObjectExt::FindComp<engine::Text>(go, "Text_Disabled");
}

void ButtonEffect::Awake()
{
    m_button = GetGameObject().GetComponent<engine::Button>();
    engine::GameObject* go = &GetGameObject();
    m_normalImage = GameObjectExt::FindComp<engine::Image>(go, "Image_Normal");
    m_disabledImage = GameObjectExt::FindComp<engine::Image>(go, "Image_Disabled");
    FindTexts();
    if (auto* disabled = m_disabledImage.Get()) disabled->raycastTarget = false;
    m_init = true;
    Show(Look::Normal);
    UIEventListener* listener = UIEventListener::Get(go);
    // The callbacks hold a Handle and test it before use. They also check m_isInteractable, so a
    // release that comes after Update has shown Disabled cannot bring Normal back.
    engine::Handle<ButtonEffect> self(this);
    listener->onUp = [self](engine::Handle<engine::GameObject>) {
        if (self && self->m_isInteractable) self->Show(Look::Normal);
    };
    listener->onDown = [self](engine::Handle<engine::GameObject>) {
        if (self && self->m_isInteractable) self->Show(Look::Pressed);
    };
}

void ButtonEffect::Update()
{
    engine::Button* button = m_button.Get();
    if (button == nullptr) return;
    const bool interactable = button->IsInteractable();
    // m_isInteractable starts true, so a button that begins non-interactable turns Disabled on the
    // first Update. Acting only on a change keeps Normal from overwriting Pressed each frame.
    if (!interactable && m_isInteractable) {
        m_isInteractable = false;
        Show(Look::Disabled);
    } else if (interactable && !m_isInteractable) {
        m_isInteractable = true;
        Show(Look::Normal);
    }
}

void ButtonEffect::Show(Look look)
{
    m_shown = look;
    SetShown(m_normaltext.Get(), look == Look::Normal);
    SetShown(m_presstext.Get(), look == Look::Pressed);
    SetShown(m_disabledtext.Get(), look == Look::Disabled);
    // Pressed has no picture of its own: the normal image stays on and only the text changes.
    SetShown(m_normalImage.Get(), look != Look::Disabled);
    SetShown(m_disabledImage.Get(), look == Look::Disabled);
}

void ButtonEffect::SetLabel(const std::string& text)
{
    label = text;
    // Before Awake has run, the text handles are still empty, so they are looked up here.
    if (!m_init) FindTexts();
    for (engine::Text* t : {m_normaltext.Get(), m_presstext.Get(), m_disabledtext.Get()})
        if (t != nullptr) t->SetText(text);
}

void ButtonEffect::SetInteractable(bool enable)
{
    if (!m_button) m_button = GetGameObject().GetComponent<engine::Button>();
    if (auto* button = m_button.Get()) button->SetInteractable(enable);
}

} // namespace tilehost::host
