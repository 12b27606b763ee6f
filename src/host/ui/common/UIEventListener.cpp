/*
 * Forwards the pointer and selection events of an object to callbacks. A click runs through Click,
 * which checks the guard, plays the sound, records the frame and then calls one click callback;
 * the other events run through Notify, which skips an unset callback. The sound and its volume are
 * shared by the listeners, while callbacks and guard belong to the single listener.
 */
#include "host/ui/common/UIEventListener.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Error.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "host/audio/AudioManager.h"

namespace tilehost::host {

std::string UIEventListener::clickSound;
std::int32_t UIEventListener::soundVolume = 1;

UIEventListener* UIEventListener::Get(engine::GameObject* go)
{
    if (engine::IsNull(go)) throw Error("[UIEventListener.Get]: no object given");
    if (auto* listener = go->GetComponent<UIEventListener>()) return listener;
    return go->AddComponent<UIEventListener>();
}

UIEventListener* UIEventListener::Get(engine::GameObject* go, std::int32_t index)
{
    auto* listener = Get(go);
    listener->m_index = index;
    return listener;
}

UIEventListener* UIEventListener::Get(engine::GameObject* go, const std::string& name)
{
    auto* listener = Get(go);
    listener->m_name = name;
    return listener;
}

std::int64_t UIEventListener::Frame() const
{
    return GetGameObject().GetWorld().GetTime().FrameCount();
}

bool UIEventListener::AcceptsClick() const
{
    // A click accepted in frame 120 blocks others while Frame() is 120 and lets them through again
    // at 121.
    return m_isEnableClick && m_lastClickFrame != Frame();
}

void UIEventListener::Click()
{
    if (!AcceptsClick()) return;
    // Without a click callback no sound plays and no frame is recorded, so a callback set later in
    // the same frame can still receive a click.
    if (!onClick && !onIntClick && !onStringClick) return;
    // The result is stored in the shared clickSound, so it also becomes the sound of later clicks
    // on listeners without an onClickSound of their own.
    if (onClickSound) clickSound = onClickSound();
    if (!clickSound.empty())
        if (AudioManager* audio = AudioManager::GetInstance())
            audio->PlayOneShot(clickSound, static_cast<float>(soundVolume));
    // Taken before the callback: a click the callback itself causes is refused as well.
    m_lastClickFrame = Frame();
    engine::Handle<engine::GameObject> self(&GetGameObject());
    if (onClick)
        onClick(self);
    else if (onIntClick)
        onIntClick(self, m_index);
    else
        onStringClick(self, m_name);
}

void UIEventListener::Notify(const VoidDelegate& callback)
{
    if (callback) callback(engine::Handle<engine::GameObject>(&GetGameObject()));
}

void UIEventListener::OnPointerClick(engine::PointerEventData&)
{
    Click();
}
void UIEventListener::OnPointerDown(engine::PointerEventData&)
{
    Notify(onDown);
}
void UIEventListener::OnPointerUp(engine::PointerEventData&)
{
    Notify(onUp);
}
void UIEventListener::OnPointerEnter(engine::PointerEventData&)
{
    Notify(onEnter);
}
void UIEventListener::OnPointerExit(engine::PointerEventData&)
{
    Notify(onExit);
}
void UIEventListener::OnSelect(engine::BaseEventData&)
{
    Notify(onSelect);
}
void UIEventListener::OnUpdateSelected(engine::BaseEventData&)
{
    Notify(onUpdateSelect);
}
void UIEventListener::OnEndDrag(engine::PointerEventData&)
{
    Notify(onEndDrag);
}

} // namespace tilehost::host
