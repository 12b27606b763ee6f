#pragma once
// Decodes binary bodies into message objects, driven by the server's proto table. Every field
// must be described by the proto: unknown tags and unresolved types reject the body, since their
// values cannot be skipped without misreading the rest.
#include "host/net/socket/codec/Bytes.h"
#include "host/net/socket/codec/ProtoCache.h"
#include "host/net/socket/codec/Util.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace tilehost::host {

class MsgDecoder {
  public:
    // `protos` is copied; a null or absent table counts as an empty one. The copy is read-only
    // from then on: compiled forms of its protos point into it.
    explicit MsgDecoder(const rapidjson::Value& protos);
    MsgDecoder(const MsgDecoder&) = delete;
    MsgDecoder& operator=(const MsgDecoder&) = delete;

    // The message object of `buffer`, or none when the route has no proto. Malformed data
    // raises an error naming the route, the offset and what was wrong.
    std::optional<rapidjson::Document> decode(std::string_view route, ByteView buffer);

    rapidjson::Document protos;
    std::size_t offset = 0;
    ByteView buffer; // only set while decode runs
    Util util;

  private:
    using Allocator = rapidjson::Document::AllocatorType;
    void decodeMsg(rapidjson::Value& msg, const CompiledProto& proto, std::size_t end, int depth,
                   Allocator& alloc);
    rapidjson::Value decodeProp(const CompiledProto& proto, int field, std::size_t end, int depth,
                                Allocator& alloc);
    void decodeArray(rapidjson::Value& list, const CompiledProto& proto, int field, std::size_t end,
                     int depth, Allocator& alloc);
    std::uint32_t ReadVarint(std::size_t end);
    const std::uint8_t* Take(std::size_t count, std::size_t end);

    ProtoCache m_cache{protos};
};

} // namespace tilehost::host
