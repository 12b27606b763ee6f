// Reassembly of frames from the channel's byte stream, without a network.
#include "host/net/session/Transporter.h"

#include "engine/core/Error.h"
#include "host/net/session/NetComponents.h"
#include "host/net/websocket/FrameLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tilehost;
using host::NetBytes;
using host::Transporter;
using host::TransportState;
using ::testing::ElementsAre;

namespace {

// Builds a frame from the type, a three-byte big-endian length and the body. The top length byte
// is fixed at 0, so a body must stay below 65536 bytes. Frame(4, "hello") starts with 04 00 00 05.
NetBytes Frame(std::uint8_t type, const std::string& body)
{
    NetBytes out{type, 0, static_cast<std::uint8_t>(body.size() >> 8),
                 static_cast<std::uint8_t>(body.size())};
    for (char c : body)
        out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

NetBytes Join(std::initializer_list<NetBytes> parts)
{
    NetBytes out;
    for (const auto& p : parts)
        for (std::uint8_t b : p)
            out.push_back(b);
    return out;
}

// Gives "4:hello" for that frame. The handler receives the header along with the body, so the
// first four bytes are skipped here.
std::string Text(const NetBytes& frame)
{
    return std::to_string(frame[0]) + ":" + std::string(frame.begin() + 4, frame.end());
}

// Feeds onData by hand in place of a channel. Nothing connects here, so the constructor sets the
// state that lets the transporter read, and each finished frame is recorded in `frames` as text.
class TransporterTest : public ::testing::Test {
  protected:
    TransporterTest()
    {
        transporter->transportState = TransportState::readHead; // as connect leaves it
        transporter->onMessageProcesser([this](const NetBytes& frame) { frames.push_back(Text(frame)); });
    }

    host::test::FrameLoop loop{host::RegisterNetComponents};
    std::shared_ptr<Transporter> transporter = std::make_shared<Transporter>();
    std::vector<std::string> frames;
};

TEST_F(TransporterTest, FramesAreCutFromTheStreamWhateverTheMessageBoundaries)
{
    const NetBytes data = Frame(4, "hello");
    const NetBytes beat = Frame(3, "");
    // Each case lists the messages passed to onData and the frames that must come out. In the last
    // one, the first message holds half a heartbeat header, the second its other half plus all but
    // the final byte of "hello", and the third that byte and a whole heartbeat.
    struct Case {
        const char* name;
        std::vector<NetBytes> messages;
        std::vector<std::string> expected;
    } cases[] = {
        {"two frames in one message", {Join({data, Frame(4, "x")})}, {"4:hello", "4:x"}},
        {"one frame over three messages",
         {NetBytes(data.begin(), data.begin() + 2), NetBytes(data.begin() + 2, data.begin() + 6),
          NetBytes(data.begin() + 6, data.end())},
         {"4:hello"}},
        {"a bodiless frame ending its message", {beat}, {"3:"}},
        {"a header ending one message, its body the next",
         {NetBytes(data.begin(), data.begin() + 4), NetBytes(data.begin() + 4, data.end())},
         {"4:hello"}},
        {"frames straddling messages",
         {NetBytes{beat[0], beat[1]},
          Join({NetBytes{beat[2], beat[3]}, NetBytes(data.begin(), data.end() - 1)}),
          Join({NetBytes{data.back()}, beat})},
         {"3:", "4:hello", "3:"}},
    };
    for (const auto& c : cases) {
        frames.clear();
        for (const auto& m : c.messages)
            transporter->onData(m);
        EXPECT_EQ(frames, c.expected) << c.name;
        // Every case ends on a frame boundary, so nothing may be left half read. The transporter
        // is shared between the cases, and leftovers would spoil the next one.
        EXPECT_EQ(transporter->transportState, TransportState::readHead) << c.name;
        EXPECT_EQ(transporter->bufferOffset, 0) << c.name;
    }
}

TEST_F(TransporterTest, AFailingHandlerLeavesTheStreamConsistentAndTheFirstErrorIsRaisedAfterTheMessage)
{
    transporter->onMessageProcesser([this](const NetBytes& frame) {
        frames.push_back(Text(frame));
        if (frame[0] == 9) throw Error("bad frame " + std::to_string(frames.size()));
    });
    const NetBytes tail = Frame(4, "tail");
    // Three whole frames, then the header of "tail" and its first letter.
    const NetBytes message =
        Join({Frame(9, "a"), Frame(4, "b"), Frame(9, "c"), NetBytes(tail.begin(), tail.begin() + 5)});
    try {
        transporter->onData(message);
        ADD_FAILURE() << "no error raised";
    } catch (const Error& e) {
        // The number is the count of frames seen so far, so the third frame would raise "bad frame
        // 3". Only the first error comes out, and only after all three frames were handled.
        EXPECT_STREQ(e.what(), "bad frame 1");
    }
    EXPECT_THAT(frames, ElementsAre("9:a", "4:b", "9:c"));
    // The cut-off frame survived the error: its header is done and one of four body bytes is held,
    // so the remaining three complete it.
    EXPECT_EQ(transporter->transportState, TransportState::readBody);
    transporter->onData(NetBytes(tail.begin() + 5, tail.end()));
    EXPECT_EQ(frames.back(), "4:tail");
}

TEST_F(TransporterTest, StopInsideAHandlerIgnoresTheRestAndEverythingAfter)
{
    transporter->onMessageProcesser([this](const NetBytes& frame) {
        frames.push_back(Text(frame));
        // Stopping from within the handler must end the loop that is cutting frames, so "b" is
        // dropped although it is already in the same message.
        transporter->stop();
    });
    transporter->onData(Join({Frame(4, "a"), Frame(4, "b")}));
    transporter->onData(Frame(4, "c"));
    EXPECT_THAT(frames, ElementsAre("4:a"));
    EXPECT_EQ(transporter->transportState, TransportState::closed);
}

TEST_F(TransporterTest, ANewTransporterReadsNothingUntilItConnects)
{
    auto fresh = std::make_shared<Transporter>();
    fresh->onMessageProcesser([this](const NetBytes& frame) { frames.push_back(Text(frame)); });
    EXPECT_EQ(static_cast<int>(fresh->transportState), 0);
    // A complete heartbeat is ignored in the initial state, since reading begins only when the
    // state is moved to `readHead`.
    fresh->onData(Frame(3, ""));
    EXPECT_TRUE(frames.empty());
}

} // namespace
