/*
 * Pins the binary message format byte by byte, together with the errors raised while writing and
 * reading it. Most cases share a fixture whose codec uses one table for both directions, so a body
 * can be encoded, compared with hex and decoded again under the same route. Other tests build
 * small tables of their own for unsupported types, missing required fields and self-nesting. The
 * last test leaves protos out and checks the integer primitives that the bodies are made of.
 */
#include "engine/core/Error.h"
#include "host/net/socket/WireHelpers.h"
#include "host/net/socket/codec/Decoder.h"
#include "host/net/socket/codec/Encoder.h"
#include "host/net/socket/codec/Protobuf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

using namespace tilehost::host;
using ::testing::HasSubstr;
using wiretest::Hex;
using wiretest::Json;
using wiretest::Text;

namespace {

// One route "r" per case, with a shared type "Card" in the table and a nested type "Seat".
const char* kTable = R"({
 "r": {"u":{"option":"optional","type":"uInt32","tag":1},
       "i":{"option":"optional","type":"int32","tag":2},
       "ru":{"option":"repeated","type":"uInt32","tag":3},
       "rt":{"option":"repeated","type":"string","tag":4},
       "f":{"option":"optional","type":"float","tag":5},
       "d":{"option":"optional","type":"double","tag":6},
       "s":{"option":"optional","type":"sInt32","tag":7},
       "t":{"option":"optional","type":"string","tag":8},
       "card":{"option":"optional","type":"Card","tag":9},
       "seats":{"option":"repeated","type":"Seat","tag":10},
       "rf":{"option":"repeated","type":"float","tag":11},
       "__messages":{"Seat":{"no":{"option":"required","type":"uInt32","tag":1},
                             "card":{"option":"optional","type":"Card","tag":2},
                             "__messages":{},"__tags":{"1":"no","2":"card"}}},
       "__tags":{"1":"u","2":"i","3":"ru","4":"rt","5":"f","6":"d","7":"s","8":"t","9":"card",
                 "10":"seats","11":"rf"}},
 "message Card": {"id":{"option":"required","type":"uInt32","tag":1},
                  "__messages":{},"__tags":{"1":"id"}}
})";

struct BodyCase {
    const char* msg;
    const char* bytes;
};

// Members are initialised in the order they are declared, so table has to come before codec, which
// is built from it. Passing the table twice lets decode read what encode wrote.
class BodyCodec : public ::testing::Test {
  protected:
    rapidjson::Document table = Json(kTable);
    Protobuf codec{table, table};
};

TEST_F(BodyCodec, EncodesAndDecodesTheListedBodies)
{
    // A key is the tag times eight plus the wire type: tag 1 as a varint gives 08, tag 5 as a
    // float 2D (40 + 5), tag 8 as a string 42 (64 + 2). A varint holds seven bits per byte, low
    // bits first: 300 is 2 * 128 + 44, so it becomes AC (44 with the high bit set) and 02. Strings
    // and nested messages put their length in bytes after the key.
    const BodyCase cases[] = {
        {R"({"u":300})", "08 AC 02"},
        {R"({"i":-1})", "10 01"},                     // zigzag, not a ten-byte varint
        {R"({"ru":[1,2,3]})", "18 03 01 02 03"},      // one key, count, bare values
        {R"({"rt":["x","y"]})", "22 01 78 22 01 79"}, // a key per string
        {R"({"f":1.0})", "2D 00 00 80 3F"},
        {R"({"d":-2.5})", "31 00 00 00 00 00 00 04 C0"},
        {R"({"s":-2147483648})", "38 FF FF FF FF 0F"},
        {R"({"t":"é"})", "42 02 C3 A9"},
        {R"({"card":{"id":7}})", "4A 02 08 07"}, // shared type from the table
        {R"({"seats":[{"no":1},{"no":2,"card":{"id":3}}]})", "52 02 08 01 52 06 08 02 12 02 08 03"},
        {R"({"rf":[0.5]})", "5D 01 00 00 00 3F"}, // repeated float: wire type 5 on the key
        {R"({"u":0,"i":0})", "08 00 10 00"},
        {R"({})", ""},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.msg);
        const auto msg = Json(c.msg);
        const std::optional<Bytes> bytes = codec.encode("r", msg);
        // An empty message gives an empty buffer inside a filled optional, so this holds for the
        // last case too.
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, Hex(c.bytes));
        const std::optional<rapidjson::Document> back = codec.decode("r", *bytes);
        ASSERT_TRUE(back);
        // Comparing text also checks key order and the kind of number: 1.0 read back as an integer
        // would print as 1.
        EXPECT_EQ(Text(*back), Text(msg));
    }
}

TEST_F(BodyCodec, FollowsTheMessageKeyOrderAndTakesNumbersFromText)
{
    // Fields are written in the order of the message's keys, not of their tags. The value 1 of 'i'
    // appears as 02 because of zigzag.
    EXPECT_EQ(*codec.encode("r", Json(R"({"i":1,"u":2})")), Hex("10 02 08 02"));
    // Numbers given as text produce the same bytes as plain ones, and a key that the proto does
    // not list is skipped without an error.
    EXPECT_EQ(*codec.encode("r", Json(R"({"u":"300","i":"-1","f":"1","x":"not in the proto"})")),
              Hex("08 AC 02 10 01 2D 00 00 80 3F"));
    EXPECT_EQ(*codec.encode("r", Json(R"({"u":300.0,"ru":[]})")), Hex("08 AC 02")); // empty list: nothing
    EXPECT_EQ(*codec.encode("r", Json(R"({"f":-1e300})")), Hex("2D 00 00 80 FF"));  // beyond float: infinity
}

TEST_F(BodyCodec, DecodedValuesHaveTheirKinds)
{
    // The first value has all 32 bits set and must stay unsigned, or it would read as -1. The
    // zigzag value 3 is odd, so it stands for -(3 + 1) / 2 = -2.
    const auto msg = *codec.decode("r", Hex("08 FF FF FF FF 0F 10 03 2D 00 00 80 3F"));
    EXPECT_TRUE(msg["u"].IsUint());
    EXPECT_EQ(msg["u"].GetUint(), 4294967295u);
    EXPECT_EQ(msg["i"].GetInt(), -2);
    EXPECT_EQ(msg["f"].GetDouble(), 1.0);
}

TEST_F(BodyCodec, RoutesWithoutProtoGiveNone)
{
    // encode also returns an empty optional when its required-field check fails, so the result
    // alone does not tell the two cases apart; lastCheckFailure holds the reason for a failed
    // check.
    EXPECT_FALSE(codec.encode("other", Json("{}")));
    EXPECT_FALSE(codec.decode("other", Hex("08 01")));
}

TEST_F(BodyCodec, TheCheckRefusesMissingRequiredFieldsAtAnyDepth)
{
    // A failed check returns no bytes and does not throw. Its reason is built from the outside in:
    // each enclosing field is put in front, which leads a reader from 'seats' through 'card' down
    // to 'id'.
    const std::pair<const char*, const char*> failing[] = {
        {R"({"card":{}})", "required field 'id' is missing"},
        {R"({"seats":[{"no":1},{"card":{"id":1}}]})", "field 'seats': required field 'no'"},
        {R"({"seats":[{"no":1,"card":{}}]})", "field 'seats': field 'card': required field 'id'"},
        {R"({"card":5})", "not a JSON object"},
    };
    for (auto [text, reason] : failing) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(codec.encode("r", Json(text)));
        EXPECT_THAT(codec.encoder.lastCheckFailure(), HasSubstr(reason));
    }
    // The same check at the top level: the unknown key 'b' does not make up for the missing 'a'.
    auto required =
        Json(R"({"r":{"a":{"option":"required","type":"uInt32","tag":1},"__messages":{},"__tags":{}}})");
    Protobuf strict(required, required);
    EXPECT_FALSE(strict.encode("r", Json(R"({"b":1})")));
    EXPECT_THAT(strict.encoder.lastCheckFailure(), HasSubstr("'a'"));
}

TEST_F(BodyCodec, ValuesThatDoNotFitRaiseErrorsNamingRouteAndField)
{
    // Unlike a missing required field, a value of the wrong kind or range throws. 4294967296 and
    // 2147483648 are each one past the largest value of their type, and 1.5 fails where 300.0
    // passes because it is not whole. An int32 field is reported as sInt32, in line with its
    // zigzag form.
    struct Bad {
        const char* msg;
        const char* fragment;
    } cases[] = {
        {R"({"u":-1})", "field 'u'"},
        {R"({"u":4294967296})", "is not a uInt32"},
        {R"({"u":"12x"})", "'12x' is not a uInt32"},
        {R"({"i":2147483648})", "is not a sInt32"},
        {R"({"u":1.5})", "is not a uInt32"},
        {R"({"f":"one"})", "is not a float"},
        {R"({"t":true})", "not a string"},
        {R"({"ru":5})", "not a list"},
        {R"({"ru":[1,"x"]})", "field 'ru'"},
        {R"({"seats":[{"no":"x"}]})", "field 'seats': field 'no'"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.msg);
        try {
            codec.encode("r", Json(c.msg));
            // Reached only when encode returns normally, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const tilehost::Error& e) {
            EXPECT_THAT(e.what(), HasSubstr("Protobuf.encode 'r'"));
            EXPECT_THAT(e.what(), HasSubstr(c.fragment));
        }
    }
}

TEST(BodyCodecProtos, SixtyFourBitTypesAndUnresolvedTypesAreRefused)
{
    auto table = Json(R"({"r":{"big":{"option":"optional","type":"uInt64","tag":1},
                                "rb":{"option":"repeated","type":"sInt64","tag":2},
                                "x":{"option":"optional","type":"Nowhere","tag":3},
                                "__messages":{},"__tags":{"1":"big","2":"rb","3":"x"}},
                          "bare":{"x":{"option":"optional","type":"Card","tag":1},"__tags":{"1":"x"}}})");
    Protobuf codec(table, table);
    // Unsupported types are refused when a field that uses them is met, in single and repeated
    // fields and in both directions; building the codec from such a table raises nothing.
    EXPECT_THROW(codec.encode("r", Json(R"({"big":1})")), tilehost::Error);
    EXPECT_THROW(codec.encode("r", Json(R"({"rb":[1]})")), tilehost::Error);
    EXPECT_THROW(codec.decode("r", Hex("08 01")), tilehost::Error);
    // A key without its value would make the peer misread everything after it.
    EXPECT_THROW(codec.encode("r", Json(R"({"x":{}})")), tilehost::Error);
    // 1A is tag 3 with wire type 2 (24 + 2), and 00 is an empty nested body. The lengths are
    // consistent, so the unresolved type is what must be refused.
    EXPECT_THROW(codec.decode("r", Hex("1A 00")), tilehost::Error);
    EXPECT_THROW(codec.encode("bare", Json(R"({"x":{}})")), tilehost::Error); // no __messages
}

TEST_F(BodyCodec, MalformedBodiesAreRefusedWithoutReadingPastTheEnd)
{
    // Each body breaks one rule. Four varint bytes carry 28 bits, so a fifth may add only four
    // more: 0F is the most and 1F is too large. A sixth byte is refused even when the bits are
    // zero. In the 52 03 case the seat has three bytes and its card claims five; five do follow in
    // the buffer, so only a check against the enclosing message notices. C3 opens a two-byte UTF-8
    // character that 28 cannot continue.
    struct Bad {
        const char* bytes;
        const char* fragment;
    } cases[] = {
        {"08", "truncated varint"},
        {"08 AC", "truncated varint"},
        {"08 FF FF FF FF 1F", "exceeds 32 bits"},
        {"08 80 80 80 80 80 00", "exceeds 32 bits"},
        {"2D 00 00 80", "4 bytes needed, 3 left"},
        {"42 05 61 62", "5 bytes needed"},
        {"42 02 C3 28", "not valid UTF-8"},
        {"4A 05 08 01", "runs past its parent"},
        {"52 03 12 05 08 07 08 07 08", "runs past its parent"}, // fits the buffer, not the seat
        {"52 02 08 AC 02", "truncated varint"},                 // the seat ends inside the varint
        {"78 01", "tag 15 is not in __tags"},
        {"08 01 08 02", "'u' occurs twice"},
        {"18 05 01 02", "array of 5 elements runs past the message"}, // count beyond the data
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.bytes);
        try {
            codec.decode("r", Hex(c.bytes));
            ADD_FAILURE() << "no error";
        } catch (const tilehost::Error& e) {
            EXPECT_THAT(e.what(), HasSubstr("Protobuf.decode 'r' at offset"));
            EXPECT_THAT(e.what(), HasSubstr(c.fragment));
        }
    }
}

TEST(BodyCodecProtos, NestingIsLimitedBothWays)
{
    // Node refers to itself through the table's shared entry.
    auto table =
        Json(R"({"r":{"n":{"option":"optional","type":"Node","tag":1},"__messages":{},"__tags":{"1":"n"}},
        "message Node":{"n":{"option":"optional","type":"Node","tag":1},"__messages":{},"__tags":{"1":"n"}}})");
    Protobuf codec(table, table);
    // Nested empty nodes, built inside out: each level is key 0A and the inner length.
    auto nest = [](int levels) {
        // One level gives 0A 00 and two give 0A 02 0A 00. From 128 bytes on the length takes two
        // bytes itself, which is why it is written as a varint.
        Bytes body;
        for (int i = 0; i < levels; ++i) {
            Bytes outer{0x0A};
            Encoder::writeUInt32(outer, static_cast<std::uint32_t>(body.size()));
            outer.insert(outer.end(), body.begin(), body.end());
            // outer already holds a copy of the old body, so replacing body loses nothing.
            body = std::move(outer);
        }
        return body;
    };
    // 150 levels must fail and 50 must pass; the exact limit between them is not fixed by this
    // test.
    EXPECT_THROW(codec.decode("r", nest(150)), tilehost::Error);
    EXPECT_TRUE(codec.decode("r", nest(50)));
    std::string deep;
    for (int i = 0; i < 150; ++i)
        deep += R"({"n":)";
    // Closes the 150 objects opened above around one empty innermost node.
    deep += "{}" + std::string(150, '}');
    EXPECT_THROW(codec.encode("r", Json(deep.c_str())), tilehost::Error);
}

TEST(BodyCodecPrimitives, VarintsAndZigzag)
{
    // 127 is the last value that fits one byte and 128 the first that needs two; the largest
    // 32-bit value needs five.
    const std::pair<std::uint32_t, const char*> varints[] = {
        {0, "00"}, {127, "7F"}, {128, "80 01"}, {300, "AC 02"}, {4294967295u, "FF FF FF FF 0F"}};
    for (auto [n, hex] : varints) {
        EXPECT_EQ(Encoder::encodeUInt32(n), Hex(hex));
        EXPECT_EQ(Decoder::decodeUInt32(Hex(hex)), n);
    }
    // Zigzag maps n to 2n when it is not negative and to -2n - 1 when it is, so small negative
    // numbers stay short: -2 becomes 3. The two extremes fill the unsigned range without overflow.
    const std::pair<std::int32_t, std::uint32_t> zigzags[] = {
        {0, 0}, {-1, 1}, {1, 2}, {-2, 3}, {INT_MAX, 4294967294u}, {INT_MIN, 4294967295u}};
    for (auto [n, z] : zigzags) {
        // The expected bytes come from the unsigned encoder, checked above, so a failure here
        // points to the zigzag step.
        EXPECT_EQ(Encoder::encodeSInt32(n), Encoder::encodeUInt32(z));
        EXPECT_EQ(Decoder::decodeSInt32(Encoder::encodeUInt32(z)), n);
    }
    EXPECT_EQ(Encoder::encodeUInt32(std::string_view("300")), Hex("AC 02"));
    EXPECT_EQ(Encoder::encodeSInt32(std::string_view("-1")), Hex("01"));
    EXPECT_THROW(Encoder::encodeUInt32(std::string_view("-1")), tilehost::Error);
    EXPECT_THROW(Encoder::encodeSInt32(std::string_view("")), tilehost::Error);
    std::size_t length = 0;
    // Reading starts at offset 2 and stops before 7F. length receives the number of bytes used, 2,
    // and not the offset reached, which would be 4.
    EXPECT_EQ(Decoder::decodeUInt32(2, Hex("00 00 AC 02 7F"), length), 300u);
    EXPECT_EQ(length, 2u);
}

} // namespace
