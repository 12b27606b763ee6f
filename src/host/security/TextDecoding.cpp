/*
 * Picks a decoding from the leading byte-order mark, then either converts UTF-16 or UTF-32 units
 * to UTF-8 or repairs the bytes as UTF-8. The one-argument form does the validity check and passes
 * its result on; a caller that already has the result skips that second scan.
 */
#include "host/security/TextDecoding.h"
#include "engine/core/Utf8.h"

#include "host/core/Common.h"

#include <cstdint>
#include <string_view>

namespace tilehost::host {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Reads `width` bytes as one number, walking backwards for little-endian: 3D D8 gives 0xD83D. The
// caller makes sure that pos + width stays inside the text.
std::uint32_t Unit(std::string_view text, std::size_t pos, int width, bool bigEndian)
{
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i) {
        const auto b = static_cast<std::uint8_t>(text[pos + (bigEndian ? i : width - 1 - i)]);
        v = (v << 8) | b;
    }
    return v;
}

std::string FromUtf16(std::string_view text, bool bigEndian)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos + 2 <= text.size()) {
        const std::uint32_t u = Unit(text, pos, 2, bigEndian);
        pos += 2;
        if (u >= 0xD800 && u <= 0xDBFF && pos + 2 <= text.size()) {
            const std::uint32_t low = Unit(text, pos, 2, bigEndian);
            // The second unit is consumed only if it completes the pair; otherwise the next turn
            // decodes it by itself. 0xD83D with 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            if (low >= 0xDC00 && low <= 0xDFFF) {
                pos += 2;
                engine::AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        engine::AppendUtf8(out, u); // a lone surrogate comes out as U+FFFD
    }
    // An odd byte at the end cannot form a unit and becomes one replacement character.
    if (pos < text.size()) engine::AppendUtf8(out, kReplacement);
    return out;
}

std::string FromUtf32(std::string_view text, bool bigEndian)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (; pos + 4 <= text.size(); pos += 4)
        engine::AppendUtf8(out, Unit(text, pos, 4, bigEndian));
    // One to three leftover bytes together become a single replacement character.
    if (pos < text.size()) engine::AppendUtf8(out, kReplacement);
    return out;
}

} // namespace

std::string DecodeTextWithBOM(std::string bytes)
{
    // Checked in a statement of its own, because the move below may empty the string.
    const bool wellFormed = engine::IsValidUtf8(bytes);
    return DecodeTextWithBOM(std::move(bytes), wellFormed);
}

std::string DecodeTextWithBOM(std::string bytes, bool wellFormed)
{
    const std::string_view text = bytes;
    if (text.starts_with("\xEF\xBB\xBF")) {
        if (!wellFormed) return engine::ToValidUtf8(text.substr(3));
        bytes.erase(0, 3);
        return bytes;
    }
    // The other marks are not well-formed UTF-8, so well-formed bytes never carry one.
    if (wellFormed) return bytes;
    // The explicit length keeps the zero bytes, at which a plain literal would end. Both four-byte
    // marks are tested before the two-byte ones, since FF FE 00 00 also starts with the UTF-16
    // mark FF FE.
    if (text.starts_with(std::string_view("\x00\x00\xFE\xFF", 4))) return FromUtf32(text.substr(4), true);
    if (text.starts_with(std::string_view("\xFF\xFE\x00\x00", 4))) return FromUtf32(text.substr(4), false);
    if (text.starts_with("\xFE\xFF")) return FromUtf16(text.substr(2), true);
    if (text.starts_with("\xFF\xFE")) return FromUtf16(text.substr(2), false);
    return engine::ToValidUtf8(text);
}

} // namespace tilehost::host
