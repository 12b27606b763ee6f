#pragma once
// The server's side of the message format: reads the requests and notifies a client sends and
// writes responses and pushes, with the route dictionary and protos of the handshake (server
// protos for what it writes, client protos for what it reads).
#include "host/net/socket/codec/Bytes.h"
#include "host/net/socket/codec/Protobuf.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tilehost::host {

// A request (id not 0) or notify (id 0) from a client.
struct ClientMessage {
    std::uint32_t id = 0;
    std::string route;
    rapidjson::Document data;
};

class ServerCodec {
  public:
    // `dict` maps routes to codes; the proto tables may be null. Bad values raise an error.
    ServerCodec(const rapidjson::Value& dict, const rapidjson::Value& serverProtos,
                const rapidjson::Value& clientProtos);

    // The body of a data package. Anything but a well-formed request or notify raises an error.
    ClientMessage Decode(ByteView bytes);
    // The response to request `id` on `route` (its proto decides the body's encoding).
    Bytes EncodeResponse(std::uint32_t id, std::string_view route, const rapidjson::Value& msg);
    Bytes EncodePush(std::string_view route, const rapidjson::Value& msg);

  private:
    void AppendBody(Bytes& out, std::string_view route, const rapidjson::Value& msg);

    std::map<std::string, std::uint16_t, std::less<>> m_dict;
    std::unordered_map<std::uint16_t, std::string> m_abbrs;
    Protobuf m_protobuf; // encodes with the server protos, decodes with the client protos
};

} // namespace tilehost::host
