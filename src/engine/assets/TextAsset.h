#pragma once
// A text asset: the bytes of a packaged file, readable as UTF-8 text as well.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tilehost::engine {

class TextAsset {
  public:
    TextAsset(std::string name, std::vector<std::uint8_t> bytes)
        : m_name(std::move(name)), m_bytes(std::move(bytes))
    {
    }

    // The resource name it was loaded under.
    const std::string& Name() const { return m_name; }
    // The file's bytes exactly as stored.
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    // The bytes read as UTF-8: a leading byte-order mark is dropped and every invalid sequence
    // becomes U+FFFD, so the result is always valid UTF-8.
    std::string Text() const;

  private:
    std::string m_name;
    std::vector<std::uint8_t> m_bytes;
};

// The UTF-8 reading of TextAsset::Text, for any bytes.
std::string DecodeUtf8(std::string_view bytes);

} // namespace tilehost::engine
