#pragma once
// A text asset: the bytes of a file, readable as UTF-8 text as well; Name() is the resource
// name it was loaded under.
#include "engine/assets/Asset.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tilehost::engine {

class TextAsset : public Asset {
  public:
    TextAsset(std::string name, std::vector<std::uint8_t> bytes)
        : Asset(std::move(name)), m_bytes(std::move(bytes))
    {
    }

    // The file's bytes exactly as stored.
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    // The bytes read as UTF-8: a leading byte-order mark is dropped and every invalid sequence
    // becomes U+FFFD, so the result is always valid UTF-8.
    std::string Text() const;

  private:
    std::vector<std::uint8_t> m_bytes;
};

// The UTF-8 reading of TextAsset::Text, for any bytes.
std::string DecodeUtf8(std::string_view bytes);

} // namespace tilehost::engine
