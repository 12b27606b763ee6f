#pragma once
// Small stateless helpers shared by the host and its scripts: byte-order marks, UTF-8, URLs and
// the URL-safe Base64 form in which cipher output travels.
#include "host/core/Uri.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tilehost::engine {
class Component;
}

namespace tilehost::host {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Static helpers; all but AddDOVGameObject are pure and may run on any thread.
class Common {
  public:
    using Uri = host::Uri; // the result of GetPathAndQueryFromURL

    static constexpr std::uint8_t BOM[3] = {0xEF, 0xBB, 0xBF};

    // The component of class `compName` on the child `objName` of the root object "DOV" (a
    // "/" path reads as a path of children), creating the child and the component when missing.
    // Throws tilehost::Error when there is no "DOV" or no such component class. Main thread.
    static engine::Component* AddDOVGameObject(const std::string& objName, const std::string& compName);

    // The UTF-8 bytes of the text. Host strings hold UTF-8 already, so these are its bytes as they
    // stand; text only gets repaired where bytes become text (RemoveBOMRetString; engine/core/Utf8.h).
    static Bytes GetBytesUTF8(std::string_view str);
    // The text of UTF-8 bytes without a leading byte-order mark (only when more follows it).
    static std::string RemoveBOMRetString(ByteView buffer);
    // The bytes without a leading byte-order mark; without one, the very buffer that came in.
    static Bytes RemoveBOMRetByte(Bytes buffer);
    // Throws tilehost::Error when the text is not an absolute URI.
    static Uri GetPathAndQueryFromURL(std::string_view url);
    static std::string URLBase64Encode(ByteView plainTextBytes);
    // Throws tilehost::Error when the text is not URL-safe (or standard) Base64.
    static Bytes URLBase64Decode(std::string_view secureUrlBase64);

    // Standard Base64 with padding.
    static std::string Base64Encode(ByteView bytes);
    // Standard Base64; spaces, tabs and line ends are skipped. Throws tilehost::Error when invalid.
    static Bytes Base64Decode(std::string_view text);
};

} // namespace tilehost::host
