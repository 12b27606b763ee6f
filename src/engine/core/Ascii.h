#pragma once
// ASCII case folding, for names compared without case (bundle names, file extensions).
#include <string>
#include <string_view>

namespace tilehost::engine {

inline std::string ToLowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

} // namespace tilehost::engine
