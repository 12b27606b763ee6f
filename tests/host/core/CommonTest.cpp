/*
 * Pins down the byte and text helpers in Common together with the engine's UTF-8 check and repair.
 * Most tests walk a table of inputs and expected results, and print the failing input, because one
 * test covers many cases. The Base64 tests go both ways, so encoder and decoder are held to the
 * same text. The BOM, UTF-8 and URL tests fix the lenient side, where odd input is repaired or
 * escaped, while the rejection tests list input that must throw Error.
 */
#include "host/core/Common.h"
#include "engine/core/Utf8.h"

#include "engine/core/Error.h"

#include <gtest/gtest.h>

namespace tilehost::host {
namespace {

Bytes B(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

std::string S(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(CommonTest, Base64MatchesPublishedVectors)
{
    // RFC 4648 section 10, and the URL-safe forms of the same bytes.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Common::Base64Encode(B(plain)), encoded);
        EXPECT_EQ(S(Common::Base64Decode(encoded)), plain);
        // The URL form is derived from the standard one by dropping the padding, so "Zg==" becomes
        // "Zg". That is enough here because none of these vectors contains '+' or '/'.
        std::string url = encoded;
        while (!url.empty() && url.back() == '=')
            url.pop_back();
        EXPECT_EQ(Common::URLBase64Encode(B(plain)), url);
        EXPECT_EQ(S(Common::URLBase64Decode(url)), plain);
    }
}

TEST(CommonTest, URLBase64UsesDashAndUnderscoreWithoutPadding)
{
    EXPECT_EQ(Common::URLBase64Encode(B("abc")), "YWJj");
    // 0xFB is 11111011: the first six bits give 62, which is '-', and the remaining 11 filled up
    // with zeros gives 48, which is 'w'. Two 0xFF bytes give 63, 63 and 60, hence "__8".
    EXPECT_EQ(Common::URLBase64Encode(Bytes{0xFB}), "-w");
    EXPECT_EQ(Common::URLBase64Encode(Bytes{0xFF, 0xFF}), "__8");
    EXPECT_EQ(Common::URLBase64Decode("-w"), (Bytes{0xFB}));
    EXPECT_EQ(Common::URLBase64Decode("__8"), (Bytes{0xFF, 0xFF}));
    EXPECT_TRUE(Common::URLBase64Decode("").empty());

    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<std::uint8_t>(i);
    // The lengths run 0, 17, 34 up to 255. As 17 leaves 2 modulo 3, they pass through each
    // remainder, so texts that would need no, one or two padding characters are all covered.
    for (std::size_t n = 0; n <= all.size(); n += 17) {
        const Bytes part(all.begin(), all.begin() + n);
        const std::string text = Common::URLBase64Encode(part);
        EXPECT_EQ(text.find_first_of("+/="), std::string::npos) << text;
        EXPECT_EQ(Common::URLBase64Decode(text), part);
    }
}

TEST(CommonTest, Base64DecodeRejectsMalformedText)
{
    // These cover a wrong length, missing or excess padding, padding before data, a character
    // outside the alphabet, and text that goes on after its padding.
    for (const char* bad : {"A", "Zg=", "Z===", "Zg=a", "Zm9v!", "Zg==Zg==", "=Zg="})
        EXPECT_THROW(Common::Base64Decode(bad), Error) << bad;
    // A length of 1 modulo 4 cannot be padded into Base64.
    for (const char* bad : {"A", "YWJjA", "YW!j", "Y=", "YQ=a"})
        EXPECT_THROW(Common::URLBase64Decode(bad), Error) << bad;
    // Line breaks are skipped wherever they stand, even inside a group of four, and do not count
    // towards the length.
    EXPECT_EQ(S(Common::Base64Decode("YW\r\nJj\n")), "abc");
}

TEST(CommonTest, RemoveBOMRetByteStripsOnlyWhenDataFollows)
{
    // A BOM with nothing after it is returned unchanged. Only when a fourth byte follows are the
    // first three removed, and a partial match such as EF BB 41 is left alone.
    EXPECT_EQ(Common::RemoveBOMRetByte(Bytes{0xEF, 0xBB, 0xBF}), (Bytes{0xEF, 0xBB, 0xBF}));
    EXPECT_EQ(Common::RemoveBOMRetByte(Bytes{0xEF, 0xBB, 0xBF, 0x41}), (Bytes{0x41}));
    EXPECT_EQ(Common::RemoveBOMRetByte(Bytes{0xEF, 0xBB, 0x41, 0x41}), (Bytes{0xEF, 0xBB, 0x41, 0x41}));

    Bytes plain = B("print(1)");
    // The address is taken before the move. Finding it again in the result proves that input
    // without a BOM is handed back in its own buffer and not copied.
    const auto* storage = plain.data();
    const Bytes same = Common::RemoveBOMRetByte(std::move(plain));
    EXPECT_EQ(same.data(), storage);
}

TEST(CommonTest, RemoveBOMRetStringDecodesLeniently)
{
    // clang-format off
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"\xEF\xBB\xBF" "A", "A"},
        {"\xEF\xBB\xBF", "\xEF\xBB\xBF"}, // U+FEFF on its own stays
        {"h\xC3\xA9llo", "h\xC3\xA9llo"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"\xE2\x82" "A", "\xEF\xBF\xBD" "A"}, // a truncated sequence is one replacement
        {"\xF0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // overlong: each byte replaced
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // above U+10FFFF
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    // clang-format on
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Common::RemoveBOMRetString(B(in)), out) << in;
}

TEST(CommonTest, ToValidUTF8FindsBadBytesAnywhereInLongText)
{
    // Every position of a 200-byte ASCII text, across and between the 64-byte fast steps.
    for (std::size_t at = 0; at < 200; ++at) {
        std::string text(200, 'a');
        // 0x80 is a continuation byte with no lead byte before it, so it is invalid at each
        // position and is repaired into one three-byte U+FFFD.
        text[at] = '\x80';
        EXPECT_FALSE(engine::IsValidUtf8(text)) << at;
        std::string repaired(200, 'a');
        repaired.replace(at, 1, "\xEF\xBF\xBD");
        EXPECT_EQ(engine::ToValidUtf8(text), repaired) << at;
        // A valid three-byte character takes the place of the bad byte. At position 63 it fills
        // bytes 63 to 65, so a check that judged each 64-byte step on its own would wrongly reject
        // it.
        text.replace(at, 1, "\xE4\xB8\x96");
        EXPECT_TRUE(engine::IsValidUtf8(text)) << at;
    }
}

TEST(CommonTest, GetPathAndQueryFromURLParsesAbsoluteURIs)
{
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        int port;
        const char* pathAndQuery;
        const char* fragment;
    };
    // The table fixes the normal form: the host is lowercased and loses its IPv6 brackets, a
    // missing port follows from the scheme or is -1 for an unknown one, and an empty path becomes
    // "/". Dot segments are resolved, and spaces and non-ASCII bytes are escaped. A valid escape
    // such as %41 stays, while the stray '%' in "%zz" becomes %25.
    const Case cases[] = {
        {"http://Example.COM/a/b?x=1&y=2#top", "http", "example.com", 80, "/a/b?x=1&y=2", "#top"},
        {"wss://game.example:8443", "wss", "game.example", 8443, "/", ""},
        {"ws://[::1]:9/p?", "ws", "::1", 9, "/p?", ""},
        {"https://u:pw@h/x", "https", "h", 443, "/x", ""},
        {"http://h/a b/\xC3\xA9?q=a b", "http", "h", 80, "/a%20b/%C3%A9?q=a%20b", ""},
        {"http://h/a/./b/../c", "http", "h", 80, "/a/c", ""},
        {"http://h/%41%zz", "http", "h", 80, "/%41%25zz", ""},
        {"  http://h/  ", "http", "h", 80, "/", ""},
        {"custom://h/p", "custom", "h", -1, "/p", ""},
    };
    for (const auto& c : cases) {
        const Uri uri = Common::GetPathAndQueryFromURL(c.url);
        EXPECT_EQ(uri.Scheme, c.scheme) << c.url;
        EXPECT_EQ(uri.Host, c.host) << c.url;
        EXPECT_EQ(uri.Port, c.port) << c.url;
        EXPECT_EQ(uri.PathAndQuery(), c.pathAndQuery) << c.url;
        EXPECT_EQ(uri.Fragment, c.fragment) << c.url;
    }
    // The user info is kept in its own field, so it shows up neither in Host nor in PathAndQuery.
    EXPECT_EQ(Common::GetPathAndQueryFromURL("https://u:pw@h/x").UserInfo, "u:pw");
}

TEST(CommonTest, GetPathAndQueryFromURLRejectsWhatIsNotAbsolute)
{
    for (const char* bad : {"", "/relative/path", "no-scheme", "1http://x/", "http://", "http://h:99999/",
                            "http://h:8x/", "http://[::1/", "http://a b/", "http:"})
        EXPECT_THROW(Common::GetPathAndQueryFromURL(bad), Error) << bad;
}

} // namespace
} // namespace tilehost::host
