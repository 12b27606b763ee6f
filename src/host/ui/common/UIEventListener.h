#pragma once
// Turns the pointer and selection events of its object into plain callbacks that get the object
// back. A click plays the shared click sound, goes to one of the click callbacks and is then
// refused for the rest of the frame (a guard against double clicks: the frame of the last
// accepted click is remembered, so the guard holds however the object is switched off and on).
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/ui/events/EventHandlers.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tilehost::host {

class UIEventListener : public engine::Behaviour,
                        public engine::IPointerClickHandler,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IPointerEnterHandler,
                        public engine::IPointerExitHandler,
                        public engine::ISelectHandler,
                        public engine::IUpdateSelectedHandler,
                        public engine::IEndDragHandler {
  public:
    using VoidDelegate = std::function<void(engine::Handle<engine::GameObject>)>;
    using IntDelegate = std::function<void(engine::Handle<engine::GameObject>, std::int32_t)>;
    using StringDelegate = std::function<void(engine::Handle<engine::GameObject>, std::string)>;
    using String_Delegate = std::function<std::string()>;

    VoidDelegate onClick;
    IntDelegate onIntClick;
    StringDelegate onStringClick;
    VoidDelegate onDown, onEnter, onExit, onUp, onSelect, onUpdateSelect, onEndDrag;
    String_Delegate onClickSound;
    std::int32_t m_index = 0;
    std::string m_name;
    bool m_isEnableClick = true;

    // Shared by every listener: the sound of a click (none: silent) and its volume.
    static std::string clickSound;
    static std::int32_t soundVolume;

    // The listener of `go`, added when there is none; the index or name forms also set it.
    // A missing object is an error naming the call.
    static UIEventListener* Get(engine::GameObject* go);
    static UIEventListener* Get(engine::GameObject* go, std::int32_t index);
    static UIEventListener* Get(engine::GameObject* go, const std::string& name);

    // Whether a click now would be accepted (enabled, and none accepted this frame).
    bool AcceptsClick() const;

    void OnPointerClick(engine::PointerEventData& data) override;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;
    void OnSelect(engine::BaseEventData& data) override;
    void OnUpdateSelected(engine::BaseEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;

    // The click as a script calls it (the event argument is not needed).
    void Click();
    // Calls one of the plain callbacks with the object, when it is set.
    void Notify(const VoidDelegate& callback);

  private:
    std::int64_t Frame() const;

    std::int64_t m_lastClickFrame = -1;
};

} // namespace tilehost::host
