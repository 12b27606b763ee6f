/*
 * Turns marked-up UTF-8 into a flat list of characters that each carry their colour, bold and
 * italic state. ParseRichText decodes the whole text, then scans it, consuming the tags it
 * recognises and emitting everything else. Open styles are a colour stack and two counters, so
 * closing a colour restores the enclosing one, while bold and italic may overlap other tags in any
 * order. ParseColor decides whether a colour value is valid; if it refuses, the tag shows as text.
 */
#include "engine/ui/text/RichText.h"

#include "engine/core/Utf8.h"

#include <cctype>
#include <optional>
#include <string>

namespace tilehost::engine {

namespace {
std::vector<char32_t> DecodeUtf8(std::string_view s)
{
    std::vector<char32_t> out;
    out.reserve(s.size());
    // NextCodePoint moves i forward itself, hence no increment here.
    for (std::size_t i = 0; i < s.size();)
        out.push_back(NextCodePoint(s, i));
    return out;
}

// Takes a listed name or '#' with six or eight hex digits, in either case; an empty or unknown
// value gives nullopt.
std::optional<Color32> ParseColor(const std::u32string& value)
{
    static const std::pair<const char*, Color32> names[] = {
        {"white", {255, 255, 255, 255}}, {"black", {0, 0, 0, 255}},       {"red", {255, 0, 0, 255}},
        {"green", {0, 128, 0, 255}},     {"blue", {0, 0, 255, 255}},      {"yellow", {255, 255, 0, 255}},
        {"cyan", {0, 255, 255, 255}},    {"magenta", {255, 0, 255, 255}}, {"grey", {128, 128, 128, 255}},
        {"gray", {128, 128, 128, 255}},  {"orange", {255, 165, 0, 255}},  {"purple", {128, 0, 128, 255}},
    };
    std::string ascii;
    for (char32_t c : value) {
        // Refused before tolower, whose argument must fit an unsigned char.
        if (c > 0x7F) return std::nullopt;
        ascii += static_cast<char>(std::tolower(static_cast<int>(c)));
    }
    if (!ascii.empty() && ascii[0] == '#') {
        if (ascii.size() != 7 && ascii.size() != 9) return std::nullopt;
        std::uint8_t bytes[4] = {0, 0, 0, 255};
        // k counts digits after the '#': for #ff8000 it takes 0, 2 and 4, giving 255, 128 and 0,
        // and alpha keeps its preset 255.
        for (std::size_t k = 0; k + 1 < ascii.size(); k += 2) {
            int v = 0;
            for (char h : ascii.substr(k + 1, 2)) {
                if (!std::isxdigit(static_cast<unsigned char>(h))) return std::nullopt;
                v = v * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : h - 'a' + 10);
            }
            bytes[k / 2] = static_cast<std::uint8_t>(v);
        }
        return Color32{bytes[0], bytes[1], bytes[2], bytes[3]};
    }
    for (const auto& [name, color] : names)
        if (ascii == name) return color;
    return std::nullopt;
}
} // namespace

std::vector<StyledChar> ParseRichText(std::string_view text, Color32 base, bool richText)
{
    const std::vector<char32_t> cps = DecodeUtf8(text);
    std::vector<StyledChar> out;
    out.reserve(cps.size());
    // The base colour stays at the bottom: a closing tag pops only when more than one entry is
    // left, so back() is always valid.
    std::vector<Color32> colors{base};
    int bold = 0, italic = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (richText && cps[i] == '<') {
            std::size_t end = i + 1;
            // The search looks at most 64 code points ahead, so a lone '<' does not cause a scan
            // of the whole text. It also stops at another '<', so in "a < <b>" the second one can
            // still open a tag.
            while (end < cps.size() && cps[end] != '>' && cps[end] != '<' && end - i < 64)
                ++end;
            if (end < cps.size() && cps[end] == '>') {
                const std::u32string tag(cps.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                         cps.begin() + static_cast<std::ptrdiff_t>(end));
                bool handled = true;
                if (tag == U"b") {
                    ++bold;
                } else if (tag == U"/b" && bold > 0) {
                    --bold;
                } else if (tag == U"i") {
                    ++italic;
                } else if (tag == U"/i" && italic > 0) {
                    --italic;
                } else if (tag == U"/color" && colors.size() > 1) {
                    colors.pop_back();
                } else if (tag.rfind(U"color=", 0) == 0) {
                    std::u32string value = tag.substr(6);
                    // The length test keeps a single quote character from counting as both the
                    // opening and the closing one.
                    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front())
                        value = value.substr(1, value.size() - 2);
                    if (auto c = ParseColor(value)) {
                        Color32 mixed = *c;
                        // Alpha is scaled by the base alpha, not the enclosing tag's, so nested
                        // tags do not fade each other: 128 over a base of 128 gives 64.
                        mixed.a = static_cast<std::uint8_t>(c->a * base.a / 255);
                        colors.push_back(mixed);
                    } else {
                        handled = false;
                    }
                } else {
                    handled = false;
                }
                if (handled) {
                    i = end;
                    continue;
                }
            }
        }
        // An unrecognised tag arrives here with just its '<'; the characters after it are scanned
        // as usual.
        out.push_back({cps[i], colors.back(), bold > 0, italic > 0});
    }
    return out;
}

} // namespace tilehost::engine
