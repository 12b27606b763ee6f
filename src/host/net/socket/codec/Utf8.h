#pragma once
// UTF-8 well-formedness (no overlongs, no surrogates, nothing above U+10FFFF), for text read
// from the wire before it reaches JSON values and scripts.
#include <string_view>

namespace tilehost::host {

bool IsValidUtf8(std::string_view text);

} // namespace tilehost::host
