/*
 * Checks both directions of the handshake text: the exact request that goes out and what is read
 * from a response. Body turns a literal into the bytes that the parser takes, and parsed JSON is
 * turned back into compact text, so expectations compare plain strings. Bad responses come in two
 * groups, one that must give a fixed message and one that need only raise the error type.
 */
#include "engine/core/Error.h"
#include "host/net/socket/HandshakeDocument.h"
#include "host/net/socket/WireHelpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tilehost::host;
using wiretest::Json;
using wiretest::Text;

namespace {

Bytes Body(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

TEST(WireHandshake, RequestTextIsExact)
{
    // Compared as text, so key order and spacing count too. Without a user the key is still
    // written, as an empty object.
    EXPECT_EQ(HandshakeDocument::Request(),
              R"({"sys":{"type":"js-websocket","version":"0.0.1","rsa":{},"protoVersion":0},"user":{}})");
    const auto user = Json(R"({"id":7,"name":"x"})");
    EXPECT_EQ(
        HandshakeDocument::Request(&user),
        R"({"sys":{"type":"js-websocket","version":"0.0.1","rsa":{},"protoVersion":0},"user":{"id":7,"name":"x"}})");
}

TEST(WireHandshake, ReadsAGoodResponse)
{
    const HandshakeResponse r = HandshakeDocument::ParseResponse(Body(
        R"({"code":200,"sys":{"heartbeat":10,"dict":{"a.b":258},
            "protos":{"server":{"p":{"__messages":{},"__tags":{}}}}},"user":{"id":7}})"));
    EXPECT_EQ(r.heartbeat, 10);
    EXPECT_EQ(Text(r.dict), R"({"a.b":258})");
    EXPECT_EQ(Text(r.serverProtos), R"({"p":{"__messages":{},"__tags":{}}})");
    EXPECT_EQ(Text(r.clientProtos), "{}");
    EXPECT_EQ(Text(r.user), R"({"id":7})");

    // A code given as text is accepted, and an absent heartbeat, dict or user falls back to 0 or
    // an empty object.
    const HandshakeResponse bare = HandshakeDocument::ParseResponse(Body(R"({"code":"200","sys":{}})"));
    EXPECT_EQ(bare.heartbeat, 0);
    EXPECT_EQ(Text(bare.dict), "{}");
    EXPECT_EQ(Text(bare.user), "{}");
    EXPECT_EQ(HandshakeDocument::ParseResponse(Body(R"({"code":200,"sys":{"heartbeat":"3"}})")).heartbeat, 3);
}

TEST(WireHandshake, RejectsBadResponses)
{
    for (const char* text : {R"({"sys":{}})", R"({"code":200})", R"({"code":500,"sys":{}})",
                             R"({"code":"ok","sys":{}})", R"({"code":200,"sys":5})"}) {
        SCOPED_TRACE(text);
        try {
            HandshakeDocument::ParseResponse(Body(text));
            ADD_FAILURE() << "no error";
        } catch (const tilehost::Error& e) {
            EXPECT_STREQ(e.what(), "Handshake error! Please check your handshake config.");
        }
    }
    // The sections have the wrong shape or range here, or the text is not a JSON object; the
    // message is left open.
    for (const char* text :
         {"", "[]", "{", R"({"code":200,"sys":{"dict":[]}})", R"({"code":200,"sys":{"protos":{"client":7}}})",
          R"({"code":200,"sys":{"heartbeat":9999999}})", R"({"code":200,"sys":{},"user":1})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(HandshakeDocument::ParseResponse(Body(text)), tilehost::Error);
    }
}

} // namespace
