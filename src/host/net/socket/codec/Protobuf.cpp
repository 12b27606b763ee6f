/*
 * Pairs an encoder and a decoder, each built from its own proto table, and forwards calls to them
 * with results and errors passed through unchanged.
 */
#include "host/net/socket/codec/Protobuf.h"

namespace tilehost::host {

Protobuf::Protobuf(const rapidjson::Value& encodeProtos, const rapidjson::Value& decodeProtos)
    : encoder(encodeProtos), decoder(decodeProtos)
{
}

std::optional<Bytes> Protobuf::encode(std::string_view route, const rapidjson::Value& msg)
{
    return encoder.encode(route, msg);
}

std::optional<rapidjson::Document> Protobuf::decode(std::string_view route, ByteView buffer)
{
    return decoder.decode(route, buffer);
}

} // namespace tilehost::host
