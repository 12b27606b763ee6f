/*
 * Builds a new valid UTF-8 string from raw bytes on each call; the bytes a TextAsset stores stay
 * untouched.
 */
#include "engine/assets/TextAsset.h"

#include "engine/core/Utf8.h"

namespace tilehost::engine {

std::string DecodeUtf8(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return ToValidUtf8(bytes);
}

std::string TextAsset::Text() const
{
    return DecodeUtf8(std::string_view(reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()));
}

} // namespace tilehost::engine
