/*
 * Pins the two wire layers byte by byte: PackageProtocol puts a type and a 24-bit length before a
 * body, and MessageProtocol builds that body from a flag, an optional request id, a route and the
 * data. A response carries an id but no route, so encode records each request in `reqMap` and
 * decode looks the route up there. Tests that decode a response therefore encode its request
 * first. Unwanted messages decode to nothing, while malformed ones raise an error.
 */
#include "engine/core/Error.h"
#include "host/net/socket/MessageProtocol.h"
#include "host/net/socket/PackageProtocol.h"
#include "host/net/socket/WireHelpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tilehost::host;
using ::testing::HasSubstr;
using wiretest::Concat;
using wiretest::Hex;
using wiretest::Json;
using wiretest::Text;

namespace {

// Each route has a table of fields, and "__tags" maps a field's tag number back to its name. The
// client table serves messages that are sent, the server table those that are received.
const char* kClientProtos = R"({"p.send":{"n":{"option":"required","type":"uInt32","tag":1},
                                          "__messages":{},"__tags":{"1":"n"}}})";
const char* kServerProtos = R"({"p.push":{"seat":{"option":"optional","type":"uInt32","tag":1},
                                          "name":{"option":"optional","type":"string","tag":2},
                                          "__messages":{},"__tags":{"1":"seat","2":"name"}}})";

// `protocol` has route codes and field tables, while `plain` gets null for all three and so writes
// routes as text and bodies as JSON. The code of "p.push" is given as the string "3" to show that
// numeric text is accepted. The documents are declared first because `protocol` is built from
// them.
class WireFraming : public ::testing::Test {
  protected:
    rapidjson::Document dict = Json(R"({"on.code":258,"p.push":"3","p.send":4})");
    rapidjson::Document server = Json(kServerProtos);
    rapidjson::Document client = Json(kClientProtos);
    rapidjson::Document empty = Json("{}");
    MessageProtocol protocol{dict, server, client};
    MessageProtocol plain{rapidjson::Value(), rapidjson::Value(), rapidjson::Value()};

    void ExpectDecodeError(MessageProtocol& p, const Bytes& bytes, const char* fragment)
    {
        try {
            p.decode(bytes);
            ADD_FAILURE() << "no error";
        } catch (const tilehost::Error& e) {
            EXPECT_THAT(e.what(), HasSubstr(fragment));
        }
    }
};

TEST_F(WireFraming, BuildsTheListedBytes)
{
    // The flag holds the message type shifted left by one, with the low bit set when the route is
    // a code. A notify is type 1, so 02 is followed by the route length 3, "a.b" and "{}".
    const Bytes notify = plain.encode("a.b", empty);
    EXPECT_EQ(notify, Hex("02 03 61 2E 62 7B 7D"));
    EXPECT_EQ(PackageProtocol::encode(PackageType::PKG_DATA, notify),
              Hex("04 00 00 07 02 03 61 2E 62 7B 7D"));
    // A request is type 0, so 01 is only the route bit. Then come id 1 and code 258 as the two
    // bytes 01 02.
    EXPECT_EQ(protocol.encode("on.code", 1, empty), Hex("01 01 01 02 7B 7D"));
    // Ids are written seven bits at a time, lowest first, with the high bit meaning more follows:
    // 300 is 2 * 128 + 44, giving AC 02.
    EXPECT_EQ(plain.encode("a.b", 300, empty), Hex("00 AC 02 03 61 2E 62 7B 7D"));
    EXPECT_EQ(PackageProtocol::encode(PackageType::PKG_HEARTBEAT), Hex("03 00 00 00"));
    EXPECT_EQ(PackageProtocol::encode(PackageType::PKG_HANDSHAKE_ACK), Hex("02 00 00 00"));
    // 74565 is 0x012345, which puts a different value in each length byte and so shows their
    // order.
    const Bytes frame = PackageProtocol::encode(PackageType::PKG_DATA, Bytes(74565, 0x41));
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 4), Hex("04 01 23 45"));
    EXPECT_EQ(frame.size(), 4u + 74565u);
    // A route with a client proto gets a binary body; the JSON keys are written compactly in order.
    EXPECT_EQ(protocol.encode("p.send", Json(R"({"n":300})")), Hex("03 00 04 08 AC 02"));
    EXPECT_EQ(plain.encode("x", Json(R"({ "b" : [1, 2.5, "s"], "a" : {} })")),
              Concat(Hex("02 01 78"), R"({"b":[1,2.5,"s"],"a":{}})"));
}

TEST_F(WireFraming, FramesBodiesUpToTwentyFourBits)
{
    // The largest length is 16777215, or FF FF FF. One byte more would not fit in the header, so
    // encode has to refuse it.
    const Bytes largest =
        PackageProtocol::encode(PackageType::PKG_DATA, Bytes(PackageProtocol::MAX_BODY_LENGTH));
    EXPECT_EQ(Bytes(largest.begin(), largest.begin() + 4), Hex("04 FF FF FF"));
    try {
        PackageProtocol::encode(PackageType::PKG_DATA, Bytes(PackageProtocol::MAX_BODY_LENGTH + 1));
        ADD_FAILURE() << "no error";
    } catch (const tilehost::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("16777216 bytes exceeds"));
    }
    const Package package = PackageProtocol::decode(Hex("05 00 00 02 AA BB"));
    EXPECT_EQ(package.type, PackageType::PKG_KICK);
    EXPECT_EQ(package.length, 2);
    EXPECT_EQ(package.body, Hex("AA BB"));
    EXPECT_TRUE(PackageProtocol::decode(Hex("03 00 00 00")).body.empty());
    // Three bytes are less than the four-byte header.
    EXPECT_THROW(PackageProtocol::decode(Hex("04 00 00")), tilehost::Error);
}

TEST_F(WireFraming, RoutesAreLimitedTo255Utf8Bytes)
{
    // One flag byte, one length byte, the route and "{}". The length byte is what limits a route
    // to 255.
    EXPECT_EQ(plain.encode(std::string(255, 'r'), empty).size(), 1u + 1u + 255u + 2u);
    for (const std::string& route : {std::string(256, 'r'), [] {
                                         std::string s;
                                         for (int i = 0; i < 128; ++i)
                                             s += "é"; // 128 characters, 256 bytes
                                         return s;
                                     }()}) {
        try {
            plain.encode(route, 5, empty);
            ADD_FAILURE() << "no error";
        } catch (const tilehost::Error& e) {
            EXPECT_STREQ(e.what(), "Route is too long!");
        }
    }
    // Both routes were refused before request 5 was recorded, so the id stays free.
    EXPECT_TRUE(plain.reqMap.empty());
}

TEST_F(WireFraming, PendingRequestIdsCannotBeReusedAndFailedSendsRecordNothing)
{
    protocol.encode("a.b", 7, empty);
    // Accepting id 7 again would replace the route needed to decode the first answer, so the
    // earlier entry must stay as it was.
    EXPECT_THROW(protocol.encode("c.d", 7, empty), tilehost::Error);
    EXPECT_EQ(protocol.reqMap.at(7), "a.b");
    EXPECT_THROW(protocol.encode("p.send", 8, empty), tilehost::Error); // misses required "n"
    EXPECT_THROW(protocol.encode("a.b", 9, Json("[]")), tilehost::Error);
    // NaN has no JSON form, so it must raise an error rather than produce a body the server cannot
    // parse.
    rapidjson::Document nan(rapidjson::kObjectType);
    nan.AddMember("x", std::numeric_limits<double>::quiet_NaN(), nan.GetAllocator());
    EXPECT_THROW(protocol.encode("a.b", 10, nan), tilehost::Error);
    EXPECT_EQ(protocol.reqMap.size(), 1u);
    // Id 0 marks a notify, which gets no answer and so leaves nothing to look up.
    protocol.encode("a.b", 0, empty); // notifies are never recorded
    EXPECT_EQ(protocol.reqMap.size(), 1u);
}

TEST_F(WireFraming, DecodesPushesAndAnsweredRequests)
{
    // 07 is a push (type 3) with the route bit set, and 01 02 is code 258, "on.code".
    auto byCode = protocol.decode(Concat(Hex("07 01 02"), R"({"k":[1,{"x":"y"}]})"));
    ASSERT_TRUE(byCode);
    EXPECT_EQ(byCode->type, MessageType::MSG_PUSH);
    EXPECT_EQ(byCode->route, "on.code");
    EXPECT_EQ(byCode->id, 0u);
    EXPECT_EQ(Text(byCode->data), R"({"k":[1,{"x":"y"}]})");

    auto byText = protocol.decode(Concat(Hex("06 03 61 2E 62"), R"({})"));
    ASSERT_TRUE(byText);
    EXPECT_EQ(byText->route, "a.b");

    // 08 05 is tag 1 with the number 5, and 12 02 68 69 is tag 2 with two bytes of text, "hi".
    auto binary = protocol.decode(Hex("07 00 03 08 05 12 02 68 69")); // "p.push" by code, proto body
    ASSERT_TRUE(binary);
    EXPECT_EQ(Text(binary->data), R"({"seat":5,"name":"hi"})");

    protocol.encode("a.b", 300, empty);
    protocol.encode("p.push", 301, empty); // the response body is binary: the server has the proto
    auto answer = protocol.decode(Concat(Hex("04 AC 02"), R"({"ok":true})"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->type, MessageType::MSG_RESPONSE);
    EXPECT_EQ(answer->id, 300u);
    EXPECT_EQ(answer->route, "a.b");
    EXPECT_EQ(Text(answer->data), R"({"ok":true})");
    // Decoding an answer uses up its entry, so a second answer with id 300 would be ignored.
    EXPECT_FALSE(protocol.reqMap.contains(300));
    // AD 02 is id 301, and its recorded route "p.push" selects the binary body. The low bit has no
    // meaning here because a response has no route to shorten.
    auto binaryAnswer = protocol.decode(Hex("05 AD 02 08 01")); // the compression bit is ignored
    ASSERT_TRUE(binaryAnswer);
    EXPECT_EQ(Text(binaryAnswer->data), R"({"seat":1})");
}

TEST_F(WireFraming, IgnoresWhatTheClientDidNotAskFor)
{
    protocol.encode("a.b", 5, empty);
    const char* ignored[] = {
        "04 AC 02 7B 7D", // answered already or never asked
        "04 00 7B 7D",    // id 0
        "00 05 03 61 2E 62 7B 7D",
        "02 03 61 2E 62 7B 7D", // a request or a notify from the server
        "08 7B 7D",
        "0A",
        "0C",
        "0E", // types 4 to 7
    };
    for (const char* hex : ignored) {
        SCOPED_TRACE(hex);
        // These are well formed but unwanted, so decode returns nothing instead of raising an
        // error.
        EXPECT_FALSE(protocol.decode(Hex(hex)));
    }
    // Request 5 is still pending even though one ignored message carried its id, because that
    // message was a request and not a response.
    EXPECT_EQ(protocol.reqMap.size(), 1u);
}

TEST_F(WireFraming, MalformedMessagesRaiseClearErrors)
{
    // The response cases below need pending requests: id 5 leads to a JSON body and id 6 to a
    // binary one.
    protocol.encode("a.b", 5, empty);
    protocol.encode("p.push", 6, empty);
    // Each input breaks at a different step, and the fragment shows which one reported it. 01 09
    // is code 265, which the dictionary lacks; C3 opens a two-byte character that 28 cannot
    // finish; 85 promises another id byte that is not there.
    const std::pair<Bytes, const char*> cases[] = {
        {Hex(""), "empty message"},
        {Hex("07 01"), "inside its route code"},
        {Hex("07 01 09 7B 7D"), "route code 265 is not in the dictionary"},
        {Hex("06"), "before its route length"},
        {Hex("06 05 61 2E"), "route of 5 bytes runs past"},
        {Hex("06 02 C3 28 7B 7D"), "not valid UTF-8"},
        {Hex("04 85"), "truncated varint"},
        {Concat(Hex("06 03 61 2E 62"), "[1]"), "body of 'a.b' is not a JSON object"},
        {Concat(Hex("06 03 61 2E 62"), "{\"a\":"), "body of 'a.b' is not valid JSON"},
        {Concat(Hex("06 03 61 2E 62"), "{} x"), "text after the value"},
        {Concat(Hex("06 03 61 2E 62"), "{\"s\":\"\xC3\x28\"}"), "not valid UTF-8"},
        {Hex("06 03 61 2E 62"), "body of 'a.b' is not valid JSON"},
        {Concat(Hex("04 05"), "nope"), "body of 'a.b'"},
        {Hex("04 06 42 01"), "Protobuf.decode 'p.push'"},
    };
    for (const auto& [bytes, fragment] : cases) {
        SCOPED_TRACE(fragment);
        ExpectDecodeError(protocol, bytes, fragment);
    }
    // The 150 nested arrays are valid JSON, so what is tested is the depth limit and not the
    // syntax.
    std::string deep = std::string(150, '[') + std::string(150, ']');
    ExpectDecodeError(protocol, Concat(Hex("06 03 61 2E 62"), "{\"a\":" + deep + "}"),
                      "nests deeper than 100");
}

TEST_F(WireFraming, RefusesBadDictionariesAndTables)
{
    // A code takes two bytes on the wire, so only 0 to 65535 can be accepted.
    EXPECT_THROW(MessageProtocol(Json(R"({"a":65536})"), empty, empty), tilehost::Error);
    EXPECT_THROW(MessageProtocol(Json(R"({"a":-1})"), empty, empty), tilehost::Error);
    EXPECT_THROW(MessageProtocol(Json(R"({"a":"x"})"), empty, empty), tilehost::Error);
    EXPECT_THROW(MessageProtocol(Json("[]"), empty, empty), tilehost::Error);
    EXPECT_THROW(MessageProtocol(empty, Json("5"), empty), tilehost::Error);
    MessageProtocol edges(Json(R"({"lo":0,"hi":65535})"), empty, empty);
    EXPECT_EQ(edges.encode("hi", empty), Hex("03 FF FF 7B 7D"));
    // `abbrs` maps a code back to its route. Code 0 is a real entry and must not be taken for a
    // missing one.
    EXPECT_EQ(edges.abbrs.at(0), "lo");
}

} // namespace
