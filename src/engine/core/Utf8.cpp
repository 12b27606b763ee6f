#include "engine/core/Utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Long ASCII runs take AVX2 where the processor has it, chosen at run time: the build targets
// plain x86-64.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TILEHOST_UTF8_AVX2 1
#include <immintrin.h>
#endif

namespace tilehost::engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

#if defined(TILEHOST_UTF8_AVX2)
bool HasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// Skips whole 256-byte blocks of ASCII from pos on and returns where it stopped. The blocks are
// aligned, so that no load splits a cache line; the caller finds the exact byte.
__attribute__((target("avx2"))) std::size_t SkipAsciiBlocksAvx2(const unsigned char* p, std::size_t pos,
                                                                std::size_t size)
{
    if (_mm256_movemask_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + pos))) != 0) return pos;
    pos += 32 - (reinterpret_cast<std::uintptr_t>(p + pos) & 31);
    for (; pos + 256 <= size; pos += 256) {
        const auto* q = reinterpret_cast<const __m256i*>(p + pos);
        const __m256i low =
            _mm256_or_si256(_mm256_or_si256(_mm256_load_si256(q), _mm256_load_si256(q + 1)),
                            _mm256_or_si256(_mm256_load_si256(q + 2), _mm256_load_si256(q + 3)));
        const __m256i high =
            _mm256_or_si256(_mm256_or_si256(_mm256_load_si256(q + 4), _mm256_load_si256(q + 5)),
                            _mm256_or_si256(_mm256_load_si256(q + 6), _mm256_load_si256(q + 7)));
        if (_mm256_movemask_epi8(_mm256_or_si256(low, high)) != 0) break;
    }
    return pos;
}

// Error classes of a pair of bytes (the one before, the current one). Each class is decided by the
// high and the low half of the byte before and the high half of the current byte: the lookup of
// each half gives the classes that half fits, and a class that all three fit is an error. Two
// continuations in a row are an error only where no three- or four-byte lead came two or three
// bytes before, which is checked apart.
constexpr char kTooShort = 1 << 0;  // lead, then no continuation
constexpr char kTooLong = 1 << 1;   // ASCII, then a continuation
constexpr char kOverlong3 = 1 << 2; // E0 80..9F
constexpr char kTooLarge = 1 << 3;  // F4 90..BF, F5..FF 90..BF
constexpr char kSurrogate = 1 << 4; // ED A0..BF
constexpr char kOverlong2 = 1 << 5; // C0 or C1, then a continuation
constexpr char kBit6 = 1 << 6;      // F0 80..8F (overlong), F5..FF 80..8F (too large)
constexpr char kTwoConts = static_cast<char>(1 << 7);
constexpr char kAny = kTooShort | kTooLong | kTwoConts; // the classes that need no particular low half
constexpr char kLarge = kAny | kTooLarge | kBit6;
constexpr char kCont = kTooLong | kOverlong2 | kTwoConts;

// clang-format off
// By the high half of the byte before: 0..7 ASCII, 8..B continuation, C..F lead.
constexpr char kByte1High[16] = {
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
    kTwoConts, kTwoConts, kTwoConts, kTwoConts,
    kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kBit6};
// By the low half of the byte before.
constexpr char kByte1Low[16] = {
    kAny | kOverlong3 | kOverlong2 | kBit6, kAny | kOverlong2, kAny, kAny,
    kAny | kTooLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,
    kLarge, kLarge | kSurrogate, kLarge, kLarge};
// By the high half of the current byte.
constexpr char kByte2High[16] = {
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    kCont | kOverlong3 | kBit6, kCont | kOverlong3 | kTooLarge,
    kCont | kSurrogate | kTooLarge, kCont | kSurrogate | kTooLarge,
    kTooShort, kTooShort, kTooShort, kTooShort};
// Above these, a lead in the last three bytes of a block needs more bytes than the block has left.
constexpr char kLastLeads[32] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\xEF', '\xDF', '\xBF'};
// clang-format on

// Checks 32-byte blocks from start, a sequence start, up to the first block with an error or the
// last whole block; returns a sequence start before which all is well-formed, with at most a few
// dozen bytes between it and the first error.
__attribute__((target("avx2"))) std::size_t ValidBlocksAvx2(const unsigned char* p, std::size_t start,
                                                            std::size_t size)
{
    const auto load = [](const char* bytes) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    };
    const __m256i byte1High = _mm256_broadcastsi128_si256(load(kByte1High));
    const __m256i byte1Low = _mm256_broadcastsi128_si256(load(kByte1Low));
    const __m256i byte2High = _mm256_broadcastsi128_si256(load(kByte2High));
    const __m256i lastLeads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLastLeads));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    __m256i previous = _mm256_setzero_si256(), incomplete = _mm256_setzero_si256();
    std::size_t pos = start;
    for (; pos + 32 <= size; pos += 32) {
        const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + pos));
        __m256i error;
        if (_mm256_movemask_epi8(input) == 0) {
            // An ASCII block only has to complete nothing that the block before left open.
            error = incomplete;
            incomplete = _mm256_setzero_si256();
        } else {
            const __m256i joined = _mm256_permute2x128_si256(previous, input, 0x21);
            const __m256i prev1 = _mm256_alignr_epi8(input, joined, 15);
            const __m256i prev2 = _mm256_alignr_epi8(input, joined, 14);
            const __m256i prev3 = _mm256_alignr_epi8(input, joined, 13);
            const __m256i special = _mm256_and_si256(
                _mm256_and_si256(
                    _mm256_shuffle_epi8(byte1High, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble)),
                    _mm256_shuffle_epi8(byte1Low, _mm256_and_si256(prev1, nibble))),
                _mm256_shuffle_epi8(byte2High, _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble)));
            // Bit 7 set where a three- or four-byte lead came two or three bytes before.
            const __m256i must23 =
                _mm256_and_si256(_mm256_or_si256(_mm256_subs_epu8(prev2, _mm256_set1_epi8(0xE0 - 0x80)),
                                                 _mm256_subs_epu8(prev3, _mm256_set1_epi8(0xF0 - 0x80))),
                                 _mm256_set1_epi8(kTwoConts));
            error = _mm256_xor_si256(must23, special);
            incomplete = _mm256_subs_epu8(input, lastLeads);
        }
        previous = input;
        if (!_mm256_testz_si256(error, error)) break;
    }
    // Sequences that start four or more bytes before pos were checked whole; a sequence start
    // after that is where the caller picks up.
    std::size_t boundary = pos - start >= 4 ? pos - 4 : start;
    while (boundary < pos && (p[boundary] & 0xC0) == 0x80)
        ++boundary;
    return boundary;
}
#endif

// Position of the first byte from pos on that is not ASCII, or the size: texts are mostly ASCII,
// and whole decrypted texts, loaded scripts and wire strings run through here.
std::size_t SkipAscii(const unsigned char* p, std::size_t pos, std::size_t size)
{
#if defined(__SSE2__)
    const auto load = [&](std::size_t at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    };
    // Short runs first: in mixed text most runs end within 16 bytes.
    if (pos + 16 <= size) {
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(load(pos)));
        if (high != 0) return pos + static_cast<std::size_t>(std::countr_zero(high));
        pos += 16;
    }
#if defined(TILEHOST_UTF8_AVX2)
    if (size - pos >= 512 && HasAvx2()) pos = SkipAsciiBlocksAvx2(p, pos, size);
#endif
    for (; pos + 64 <= size; pos += 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(load(pos), load(pos + 16)),
                                         _mm_or_si128(load(pos + 32), load(pos + 48)));
        if (_mm_movemask_epi8(any) != 0) break;
    }
    for (; pos + 16 <= size; pos += 16) {
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(load(pos)));
        if (high != 0) return pos + static_cast<std::size_t>(std::countr_zero(high));
    }
#else
    for (; pos + 8 <= size; pos += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + pos, sizeof word);
        if (word & 0x8080808080808080ull) break;
    }
#endif
    while (pos < size && p[pos] < 0x80)
        ++pos;
    return pos;
}

// Length of the well-formed sequence whose lead byte (0x80 or above) is at p; 0 when it is
// ill-formed or cut off. The same rules as NextCodePoint, without building the code point.
std::size_t SequenceLength(const unsigned char* p, std::size_t left)
{
    const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    const unsigned char b = p[0];
    if (b < 0xC2) return 0;
    if (b < 0xE0) return left >= 2 && continuation(p[1]) ? 2 : 0;
    if (b < 0xF0) {
        if (left < 3) return 0;
        const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
        return p[1] >= lo && p[1] <= hi && continuation(p[2]) ? 3 : 0;
    }
    if (b < 0xF5) {
        if (left < 4) return 0;
        const unsigned char lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
        return p[1] >= lo && p[1] <= hi && continuation(p[2]) && continuation(p[3]) ? 4 : 0;
    }
    return 0;
}

// The byte-by-byte check from pos, a sequence start, with ASCII runs skipped in wide steps.
std::size_t ScalarValidPrefix(const unsigned char* p, std::size_t pos, std::size_t size)
{
    for (;;) {
        pos = SkipAscii(p, pos, size);
        if (pos == size) return size;
        // A run of multi-byte sequences, as in text that is mostly not Latin.
        do {
            const std::size_t n = SequenceLength(p + pos, size - pos);
            if (n == 0) return pos;
            pos += n;
        } while (pos < size && p[pos] >= 0x80);
    }
}

} // namespace

std::size_t ValidUtf8Prefix(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t pos = 0;
#if defined(TILEHOST_UTF8_AVX2)
    // Text that is not ASCII goes through the block check, which leaves only the last bytes or
    // the neighbourhood of the first error to the byte-by-byte check.
    if (size >= 64 && HasAvx2()) {
        pos = SkipAscii(p, 0, size);
        if (size - pos >= 64) pos = ValidBlocksAvx2(p, pos, size);
    }
#endif
    return ScalarValidPrefix(p, pos, size);
}

bool IsValidUtf8(std::string_view text)
{
    return ValidUtf8Prefix(text) == text.size();
}

std::string ToValidUtf8(std::string_view text)
{
    std::size_t pos = ValidUtf8Prefix(text);
    if (pos == text.size()) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    out.append(text.substr(0, pos));
    // Whole well-formed runs go across at once; each ill-formed part becomes one U+FFFD.
    while (pos < text.size()) {
        NextCodePoint(text, pos);
        AppendUtf8(out, kReplacement);
        const std::size_t valid = ValidUtf8Prefix(text.substr(pos));
        out.append(text.substr(pos, valid));
        pos += valid;
    }
    return out;
}

char32_t NextCodePoint(std::string_view text, std::size_t& pos)
{
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b = at(pos++);
    if (b < 0x80) return b;
    std::size_t more;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    char32_t cp;
    if (b >= 0xC2 && b <= 0xDF) {
        more = 1;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        more = 2;
        cp = b & 0x0F;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        more = 3;
        cp = b & 0x07;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F; // nothing above U+10FFFF
    } else {
        return kReplacement;
    }
    for (std::size_t i = 0; i < more; ++i) {
        if (pos >= text.size()) return kReplacement;
        const unsigned char c = at(pos);
        if (c < (i == 0 ? lo : 0x80) || c > (i == 0 ? hi : 0xBF)) return kReplacement;
        cp = (cp << 6) | (c & 0x3F);
        ++pos;
    }
    return cp;
}

void AppendUtf8(std::string& out, char32_t codePoint)
{
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) codePoint = kReplacement;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace tilehost::engine
