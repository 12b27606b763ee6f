/*
 * Keeps a field's text, filters what goes into it and tracks whether it is being edited. Changes
 * to m_text go through Set, which filters with Validated, redraws with Show and then may notify.
 * ActivateInputField begins an edit and remembers the text, OnUpdateSelected applies the keys
 * while the field is focused, and DeactivateInputField ends the edit and raises the end event.
 */
#include "engine/ui/widgets/InputField.h"

#include "engine/core/Utf8.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/input/Input.h"

#include <cctype>

namespace tilehost::engine {

namespace {
constexpr int kBackspace = 8, kReturn = 13, kEscape = 27;

std::vector<char32_t> CodePoints(std::string_view text)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();)
        out.push_back(NextCodePoint(text, i));
    return out;
}
} // namespace

void InputField::SetCharacterLimit(int limit)
{
    m_limit = std::max(0, limit);
    Set(m_text, true);
}

void InputField::SetContentType(ContentType type)
{
    m_contentType = type;
    Set(m_text, true);
}

// Skipped characters do not count towards the limit: for integers with a limit of 3, "1a-234"
// gives "123".
std::string InputField::Validated(const std::string& text) const
{
    std::string out;
    int count = 0;
    for (char32_t c : CodePoints(text)) {
        if (c == '\n' || c == '\r' || c < 0x20) continue; // one line, no control characters
        if (m_contentType == ContentType::IntegerNumber &&
            !((c >= '0' && c <= '9') || (c == '-' && out.empty())))
            continue;
        if (m_limit > 0 && count >= m_limit) break;
        AppendUtf8(out, c);
        ++count;
    }
    return out;
}

void InputField::Set(std::string text, bool notify)
{
    text = Validated(text);
    if (text == m_text) {
        // Shown again even when unchanged, since a new content type can alter the display alone.
        Show();
        return;
    }
    m_text = std::move(text);
    Show();
    if (notify) m_onValueChanged->Invoke(m_text);
}

void InputField::Show()
{
    if (Text* t = textComponent.Get()) {
        if (m_contentType == ContentType::Password)
            t->SetText(std::string(CodePoints(m_text).size(), '*'));
        else
            t->SetText(m_text);
    }
    if (Graphic* p = placeholder.Get()) p->SetEnabled(m_text.empty());
}

void InputField::ActivateInputField()
{
    // A second call while focused must not replace m_original, which Escape restores.
    if (m_focused || !IsInteractable()) return;
    m_focused = true;
    m_original = m_text;
    Select();
}

void InputField::DeactivateInputField()
{
    if (!m_focused) return;
    // Cleared before the event, so a listener that deactivates again cannot raise it twice.
    m_focused = false;
    m_onEndEdit->Invoke(m_text);
}

void InputField::OnPointerClick(PointerEventData& data)
{
    if (data.button == PointerEventData::InputButton::Left) ActivateInputField();
}

void InputField::OnUpdateSelected(BaseEventData& data)
{
    if (!m_focused) return;
    std::string text = m_text;
    if (Input::GetKeyDown(kBackspace)) {
        // Works on code points so that a multi-byte character goes as a whole.
        auto cps = CodePoints(text);
        if (!cps.empty()) cps.pop_back();
        text.clear();
        for (char32_t c : cps)
            AppendUtf8(text, c);
    }
    text += Input::inputString();
    Set(std::move(text), true);
    if (Input::GetKeyDown(kEscape)) {
        // Restored first, so the end event carries the original text.
        Set(m_original, true);
        DeactivateInputField();
    } else if (Input::GetKeyDown(kReturn)) {
        DeactivateInputField();
    }
    data.Use();
}

void InputField::OnSubmit(BaseEventData&)
{
    // Return while editing ends the edit (above); a submit otherwise starts one.
    if (!Input::GetKeyDown(kReturn)) ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& data)
{
    DeactivateInputField();
    Selectable::OnDeselect(data);
}

void InputField::OnEnable()
{
    Selectable::OnEnable();
    Show();
}

} // namespace tilehost::engine
