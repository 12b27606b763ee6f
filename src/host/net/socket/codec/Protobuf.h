#pragma once
// The binary body codec of one session: client protos for what we send, server protos for what
// we receive.
#include "host/net/socket/codec/MsgDecoder.h"
#include "host/net/socket/codec/MsgEncoder.h"

namespace tilehost::host {

class Protobuf {
  public:
    Protobuf(const rapidjson::Value& encodeProtos, const rapidjson::Value& decodeProtos);

    // None when the route has no client proto or the message fails the check.
    std::optional<Bytes> encode(std::string_view route, const rapidjson::Value& msg);
    // None when the route has no server proto.
    std::optional<rapidjson::Document> decode(std::string_view route, ByteView buffer);

    MsgEncoder encoder;
    MsgDecoder decoder;
};

} // namespace tilehost::host
