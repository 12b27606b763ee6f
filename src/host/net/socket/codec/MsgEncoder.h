#pragma once
// Encodes message objects into binary bodies, driven by the client's proto table.
#include "host/net/socket/codec/Bytes.h"
#include "host/net/socket/codec/Encoder.h"
#include "host/net/socket/codec/ProtoCache.h"
#include "host/net/socket/codec/Util.h"

#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <string_view>

namespace tilehost::host {

class MsgEncoder {
  public:
    // `protos` is copied; a null or absent table counts as an empty one. The copy is read-only
    // from then on: compiled forms of its protos point into it.
    explicit MsgEncoder(const rapidjson::Value& protos);
    MsgEncoder(const MsgEncoder&) = delete;
    MsgEncoder& operator=(const MsgEncoder&) = delete;

    // The body for `route`, or none when the route has no proto or `msg` fails the check (the
    // reason is then in lastCheckFailure()). Values that do not fit their field raise an error.
    std::optional<Bytes> encode(std::string_view route, const rapidjson::Value& msg);
    // True when `msg` has every required field and its nested messages pass against their protos.
    // `proto` must be a message proto inside `protos`.
    bool checkMsg(const rapidjson::Value& msg, const rapidjson::Value& proto);
    const std::string& lastCheckFailure() const { return m_checkFailure; }
    // Key of a field: varint of (tag << 3) | wire type.
    static void encodeTag(Bytes& out, std::uint32_t tag, int wireType);

    rapidjson::Document protos;
    Encoder encoder;
    Util util;

  private:
    std::string Check(const rapidjson::Value& msg, const CompiledProto& proto, int depth);
    void encodeMsg(Bytes& out, const CompiledProto& proto, const rapidjson::Value& msg, int depth);
    void encodeProp(Bytes& out, const rapidjson::Value& value, const CompiledProto& proto, int field,
                    int depth);
    void encodeArray(Bytes& out, const rapidjson::Value& list, const CompiledProto& proto, int field,
                     int depth);

    ProtoCache m_cache{protos};
    std::string m_checkFailure;
};

} // namespace tilehost::host
