#pragma once
// Rich-text markup of texts: <color=#rrggbb>, <color=#rrggbbaa> or <color=name> ... </color>,
// <b> ... </b> and <i> ... </i>, nested. Anything that is not a well-formed tag of these shows
// as written; tags left open end with the text.
#include "engine/core/Color.h"

#include <string_view>
#include <vector>

namespace tilehost::engine {

struct StyledChar {
    char32_t codepoint;
    Color32 color;
    bool bold = false;
    bool italic = false;
};

// Decodes UTF-8 `text` (invalid bytes become U+FFFD) into characters with their style.
std::vector<StyledChar> ParseRichText(std::string_view text, Color32 base, bool richText);

} // namespace tilehost::engine
