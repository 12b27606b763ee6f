#pragma once
// A text element: the string it shows. Rendering, fonts and layout come with the UI system.
#include "engine/scene/Behaviour.h"

#include <string>

namespace tilehost::engine {

class Text : public Behaviour {
  public:
    std::string text;
};

} // namespace tilehost::engine
