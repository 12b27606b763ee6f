#pragma once
// A single-line text entry: selected (clicked), it takes the text typed (Input's typed text),
// Backspace removes the last character, Return ends the edit and Escape ends it restoring the
// text it had. `characterLimit` (0: none) counts characters; the content type keeps only
// digits (and a leading minus) for integers, and shows '*' for each character of a password.
// The text component shows the text, the placeholder shows while it is empty. onValueChanged
// follows every change, onEndEdit gets the text when the edit ends.
#include "engine/ui/events/UIEvent.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/widgets/Selectable.h"

#include <string>

namespace tilehost::engine {

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public IUpdateSelectedHandler,
                   public ISubmitHandler {
  public:
    enum class ContentType { Standard = 0, IntegerNumber = 1, Password = 2 };

    Handle<Text> textComponent;
    Handle<Graphic> placeholder;

    const std::string& GetText() const { return m_text; }
    void SetText(std::string text) { Set(std::move(text), true); }
    void SetTextWithoutNotify(std::string text) { Set(std::move(text), false); }
    int GetCharacterLimit() const { return m_limit; }
    void SetCharacterLimit(int limit); // below 0: 0 (none)
    ContentType GetContentType() const { return m_contentType; }
    void SetContentType(ContentType type);
    bool IsFocused() const { return m_focused; }
    void ActivateInputField();
    void DeactivateInputField();

    UIEvent<std::string>& onValueChanged() { return *m_onValueChanged; }
    UIEvent<std::string>& onEndEdit() { return *m_onEndEdit; }
    const std::shared_ptr<UIEvent<std::string>>& OnValueChangedEvent() const { return m_onValueChanged; }
    const std::shared_ptr<UIEvent<std::string>>& OnEndEditEvent() const { return m_onEndEdit; }

    void OnPointerClick(PointerEventData& data) override;
    void OnUpdateSelected(BaseEventData& data) override;
    void OnSubmit(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;

  protected:
    void OnEnable() override;

  private:
    void Set(std::string text, bool notify);
    std::string Validated(const std::string& text) const;
    void Show();

    std::string m_text;
    std::string m_original; // when the edit began
    int m_limit = 0;
    ContentType m_contentType = ContentType::Standard;
    bool m_focused = false;
    std::shared_ptr<UIEvent<std::string>> m_onValueChanged = std::make_shared<UIEvent<std::string>>();
    std::shared_ptr<UIEvent<std::string>> m_onEndEdit = std::make_shared<UIEvent<std::string>>();
};

} // namespace tilehost::engine
