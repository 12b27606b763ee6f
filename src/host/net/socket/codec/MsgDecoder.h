#pragma once
// Decodes binary bodies into message objects, driven by the server's proto table. Every field
// must be described by the proto: unknown tags and unresolved types reject the body, since their
// values cannot be skipped without misreading the rest.
#include "host/net/socket/codec/Bytes.h"
#include "host/net/socket/codec/Util.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace tilehost::host {

class MsgDecoder {
public:
    // `protos` is copied; a null or absent table counts as an empty one.
    explicit MsgDecoder(const rapidjson::Value& protos);

    // The message object of `buffer`, or none when the route has no proto. Malformed data
    // raises an error naming the route, the offset and what was wrong.
    std::optional<rapidjson::Document> decode(std::string_view route, ByteView buffer);

    rapidjson::Document protos;
    std::size_t offset = 0;
    ByteView buffer; // only set while decode runs
    Util util;

private:
    using Allocator = rapidjson::Document::AllocatorType;
    void decodeMsg(rapidjson::Value& msg, const rapidjson::Value& proto, std::size_t end, int depth,
                   Allocator& alloc);
    rapidjson::Value decodeProp(ValueKind kind, std::string_view type, const rapidjson::Value& proto,
                                std::size_t end, int depth, Allocator& alloc);
    void decodeArray(rapidjson::Value& list, ValueKind kind, std::string_view type,
                     const rapidjson::Value& proto, std::size_t end, int depth, Allocator& alloc);
    std::uint32_t ReadVarint(std::size_t end);
    const std::uint8_t* Take(std::size_t count, std::size_t end);
};

} // namespace tilehost::host
