#pragma once
// A selectable that raises onClick when clicked with the left button (or submitted) while
// interactable.
#include "engine/ui/events/UIEvent.h"
#include "engine/ui/widgets/Selectable.h"

namespace tilehost::engine {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
  public:
    UIEvent<>& onClick() { return *m_onClick; }
    // Shared with script holders, so that it outlives a destroyed button without dangling.
    const std::shared_ptr<UIEvent<>>& OnClickEvent() const { return m_onClick; }

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit(BaseEventData& data) override;

  private:
    void Press();
    std::shared_ptr<UIEvent<>> m_onClick = std::make_shared<UIEvent<>>();
};

} // namespace tilehost::engine
