#include "engine/assets/TextAsset.h"

namespace tilehost::engine {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at the start of `rest`, or the negated length of its
// longest invalid start (at least 1), which becomes a single replacement character.
int SequenceAt(std::string_view rest)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // overlong
        if (lead == 0xED) high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;  // overlong
        if (lead == 0xF4) high = 0x8F; // beyond U+10FFFF
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= rest.size()) return -i;
        const unsigned char next = byte(i);
        const bool ok = i == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        if (!ok) return -i;
    }
    return length;
}

} // namespace

std::string DecodeUtf8(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const int length = SequenceAt(bytes);
        if (length > 0) {
            text.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        } else {
            text.append(kReplacement);
            bytes.remove_prefix(-length);
        }
    }
    return text;
}

std::string TextAsset::Text() const
{
    return DecodeUtf8(std::string_view(reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()));
}

} // namespace tilehost::engine
