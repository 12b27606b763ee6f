#pragma once
// Encodes outgoing and decodes incoming messages of one session: flag byte, varint request id,
// route (dictionary code or length-prefixed text), body as JSON text or binary by proto.
#include "host/net/socket/Message.h"
#include "host/net/socket/codec/Bytes.h"
#include "host/net/socket/codec/Protobuf.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tilehost::host {

class MessageProtocol {
  public:
    static constexpr std::size_t MSG_Route_Limit = 255;
    static constexpr std::uint8_t MSG_Route_Mask = 1;
    static constexpr std::uint8_t MSG_Type_Mask = 7;

    // From the handshake: `dict` maps routes to codes 0..65535 (numbers or numeric text); the
    // proto tables may be null for "none". Bad values raise an error.
    MessageProtocol(const rapidjson::Value& dict, const rapidjson::Value& serverProtos,
                    const rapidjson::Value& clientProtos);

    // A notify (no id).
    Bytes encode(std::string_view route, const rapidjson::Value& msg) { return encode(route, 0, msg); }
    // A request when `id` is not 0, recorded in reqMap until its response arrives. Raises an
    // error, producing and recording nothing, for a route over 255 bytes, an id still pending,
    // or a body that fails its proto.
    Bytes encode(std::string_view route, std::uint32_t id, const rapidjson::Value& msg);
    // A push or the response to a pending request; none for anything else. Malformed data
    // raises an error naming the route where it is known.
    std::optional<Message> decode(ByteView bytes);

    std::map<std::string, std::uint16_t, std::less<>> dict;
    std::unordered_map<std::uint16_t, std::string> abbrs;
    rapidjson::Document encodeProtos;
    rapidjson::Document decodeProtos;
    std::unordered_map<std::uint32_t, std::string> reqMap;
    Protobuf protobuf;

  private:
    rapidjson::Document DecodeBody(std::string_view route, ByteView body);
};

} // namespace tilehost::host
