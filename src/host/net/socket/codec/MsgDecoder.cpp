#include "host/net/socket/codec/MsgDecoder.h"

#include "engine/core/Error.h"
#include "host/net/socket/codec/Decoder.h"
#include "host/net/socket/codec/ProtoTable.h"
#include "host/net/socket/codec/Utf8.h"

#include <charconv>
#include <string>

namespace tilehost::host {

namespace {

using rapidjson::Value;

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

} // namespace

MsgDecoder::MsgDecoder(const rapidjson::Value& table)
{
    if (table.IsObject())
        protos.CopyFrom(table, protos.GetAllocator());
    else if (table.IsNull())
        protos.SetObject();
    else
        throw Error("MsgDecoder: the server proto table is not a JSON object");
}

std::optional<rapidjson::Document> MsgDecoder::decode(std::string_view route, ByteView data)
{
    const Value* proto = ProtoTable::Find(protos, route);
    if (!proto) return std::nullopt;
    rapidjson::Document msg;
    msg.SetObject();
    offset = 0;
    buffer = data;
    try {
        if (!proto->IsObject()) throw Error("proto is not a JSON object");
        decodeMsg(msg, *proto, buffer.size(), 0, msg.GetAllocator());
    } catch (const Error& e) {
        const std::size_t at = offset;
        buffer = {};
        throw Error("Protobuf.decode " + Quoted(route) + " at offset " + std::to_string(at) + ": " + e.what());
    }
    buffer = {};
    return msg;
}

std::uint32_t MsgDecoder::ReadVarint(std::size_t end)
{
    std::size_t length = 0;
    const std::uint32_t value = Decoder::decodeUInt32(offset, buffer.first(end), length);
    offset += length;
    return value;
}

const std::uint8_t* MsgDecoder::Take(std::size_t count, std::size_t end)
{
    if (count > end - offset) throw Error(std::to_string(count) + " bytes needed, " +
                                          std::to_string(end - offset) + " left in the message");
    const std::uint8_t* at = buffer.data() + offset;
    offset += count;
    return at;
}

void MsgDecoder::decodeMsg(Value& msg, const Value& proto, std::size_t end, int depth, Allocator& alloc)
{
    if (depth > ProtoTable::kMaxNesting) throw Error("messages nested deeper than the limit");
    const Value* tags = ProtoTable::Find(proto, "__tags");
    while (offset < end) {
        if (!tags || !tags->IsObject()) throw Error("proto has no __tags");
        const std::uint32_t tag = ReadVarint(end) >> 3;
        char digits[16];
        const auto written = std::to_chars(digits, digits + sizeof digits, tag).ptr;
        const std::string_view name = ProtoTable::Text(*tags, std::string_view(digits, written - digits));
        if (name.empty()) throw Error("field tag " + std::to_string(tag) + " is not in __tags");
        const Value* field = ProtoTable::Find(proto, name);
        if (!field) throw Error("field " + Quoted(name) + " is not in the proto");
        const std::string_view option = ProtoTable::Text(*field, "option");
        const std::string_view type = ProtoTable::Text(*field, "type");
        if (type.empty()) throw Error("field " + Quoted(name) + " has no type");
        const ValueKind kind = Util::kindOf(type);
        const auto nameLength = static_cast<rapidjson::SizeType>(name.size());
        // Looked up through a const view: rapidjson's mutable iterators compare ambiguously in C++20.
        auto* existing = const_cast<Value*>(ProtoTable::Find(msg, name));
        if (option == "required" || option == "optional") {
            if (existing) throw Error("field " + Quoted(name) + " occurs twice");
            Value value = decodeProp(kind, type, proto, end, depth, alloc);
            msg.AddMember(Value(name.data(), nameLength, alloc), value, alloc);
        } else if (option == "repeated") {
            if (!existing) {
                msg.AddMember(Value(name.data(), nameLength, alloc), Value(rapidjson::kArrayType), alloc);
                existing = &(msg.MemberEnd() - 1)->value;
            } else if (!existing->IsArray()) {
                throw Error("field " + Quoted(name) + " is both repeated and not");
            }
            decodeArray(*existing, kind, type, proto, end, depth, alloc);
        } else {
            throw Error("field " + Quoted(name) + " has no known option");
        }
    }
}

Value MsgDecoder::decodeProp(ValueKind kind, std::string_view type, const Value& proto, std::size_t end,
                             int depth, Allocator& alloc)
{
    switch (kind) {
    case ValueKind::UInt32: return Value(ReadVarint(end));
    case ValueKind::SInt32: return Value(Decoder::unzigzag(ReadVarint(end)));
    case ValueKind::Float: return Value(static_cast<double>(Decoder::readFloat(Take(4, end))));
    case ValueKind::Double: return Value(Decoder::readDouble(Take(8, end)));
    case ValueKind::String: {
        const std::uint32_t length = ReadVarint(end);
        const auto* at = reinterpret_cast<const char*>(Take(length, end));
        if (!IsValidUtf8({at, length})) throw Error("string is not valid UTF-8");
        return Value(at, length, alloc);
    }
    case ValueKind::Message: {
        const Value* nested = ProtoTable::Resolve(type, proto, protos);
        if (!nested) throw Error("type " + Quoted(type) + " does not resolve");
        const std::uint32_t length = ReadVarint(end);
        if (length > end - offset)
            throw Error("nested message of " + std::to_string(length) + " bytes runs past its parent");
        Value msg(rapidjson::kObjectType);
        decodeMsg(msg, *nested, offset + length, depth + 1, alloc);
        return msg;
    }
    default: throw Error("type " + Quoted(type) + " is not supported (no 64-bit decoding)");
    }
}

void MsgDecoder::decodeArray(Value& list, ValueKind kind, std::string_view type, const Value& proto,
                             std::size_t end, int depth, Allocator& alloc)
{
    if (!Util::isSimpleKind(kind)) {
        list.PushBack(decodeProp(kind, type, proto, end, depth, alloc), alloc);
        return;
    }
    // Each element takes at least one byte, so a count beyond the data fails within the data.
    for (std::uint32_t count = ReadVarint(end); count > 0; --count)
        list.PushBack(decodeProp(kind, type, proto, end, depth, alloc), alloc);
}

} // namespace tilehost::host
