#pragma once
// Shows the normal, pressed or disabled look of the button on its object by switching named
// children on and off ("Image_Normal", "Image_Disabled", "Text_Normal", "Text_Press",
// "Text_Disabled"; each only when present), and sets the button's label on its three texts. The
// look follows the button's interactable state one frame later; presses show "Pressed" through
// the object's UIEventListener (its down and up slots are taken).
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/ui/graphics/Image.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/widgets/Button.h"

#include <string>

namespace tilehost::host {

class ButtonEffect : public engine::Behaviour {
  public:
    enum class Look { Normal, Pressed, Disabled };

    std::string label;

    void SetLabel(const std::string& text);
    // Sets the button's interactable flag; the look follows on the next frame.
    void SetInteractable(bool enable);
    Look Shown() const { return m_shown; }

  protected:
    void Awake() override;
    void Update() override;

  private:
    void FindTexts();
    void Show(Look look);

    engine::Handle<engine::Text> m_normaltext, m_presstext, m_disabledtext;
    engine::Handle<engine::Button> m_button;
    engine::Handle<engine::Image> m_normalImage, m_disabledImage;
    bool m_isInteractable = true;
    bool m_init = false;
    Look m_shown = Look::Normal;
};

} // namespace tilehost::host
