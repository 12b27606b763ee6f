/*
 * Walks a binary body from front to back and builds a JSON object from it. decode finds the
 * route's proto and starts decodeMsg, which reads a key, asks the proto for the field of its tag
 * and passes the value to decodeProp or decodeArray; nested messages come back to decodeMsg. All
 * levels share one cursor, `offset`, which ReadVarint and Take move forward. Each level has its
 * own `end`, and the cursor must never pass it, because the remaining length is computed as `end -
 * offset`.
 */
#include "host/net/socket/codec/MsgDecoder.h"

#include "engine/core/Error.h"
#include "engine/core/Utf8.h"
#include "host/net/socket/codec/Decoder.h"
#include "host/net/socket/codec/ProtoTable.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace tilehost::host {

namespace {

using rapidjson::Value;

std::string Quoted(std::string_view s)
{
    return "'" + std::string(s) + "'";
}

// Member index in the message being decoded, by field index (-1: not yet there), for repeated
// fields and duplicates. Indices, not addresses: adding members may move the member array.
class FieldSlots {
  public:
    // Up to 32 fields use the inline array, so decoding such a message allocates nothing for its
    // slots. m_slots may point into the object itself, so it must stay where it was built.
    explicit FieldSlots(std::size_t n)
    {
        if (n > m_inline.size()) m_heap.resize(n);
        m_slots = n > m_inline.size() ? m_heap.data() : m_inline.data();
        std::fill(m_slots, m_slots + n, -1);
    }
    int& operator[](int i) { return m_slots[i]; }

  private:
    std::array<int, 32> m_inline;
    std::vector<int> m_heap;
    int* m_slots;
};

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
    const CompiledProto* proto = nullptr;
    // Lookup errors are caught apart from decoding errors because there is no offset to report
    // yet.
    try {
        proto = m_cache.ForRoute(route);
    } catch (const Error& e) {
        throw Error("Protobuf.decode " + Quoted(route) + ": " + e.what());
    }
    if (!proto) return std::nullopt;
    rapidjson::Document msg(rapidjson::kObjectType);
    offset = 0;
    buffer = data;
    try {
        // Nested values take the returned document's own allocator, so they live exactly as long
        // as it does.
        decodeMsg(msg, *proto, buffer.size(), 0, msg.GetAllocator());
    } catch (const Error& e) {
        // The cursor still stands where decoding stopped, which gives the error its offset. The
        // view is dropped here and on success, since the bytes belong to the caller.
        const std::size_t at = offset;
        buffer = {};
        throw Error("Protobuf.decode " + Quoted(route) + " at offset " + std::to_string(at) + ": " +
                    e.what());
    }
    buffer = {};
    return msg;
}

std::uint32_t MsgDecoder::ReadVarint(std::size_t end)
{
    // The common one-byte case without the general decoder.
    if (offset < end && buffer[offset] < 0x80) return buffer[offset++];
    std::size_t length = 0;
    // Cutting the view at `end` makes a varint that crosses the end of its message count as
    // truncated, instead of borrowing bytes from the parent.
    const std::uint32_t value = Decoder::decodeUInt32(offset, buffer.first(end), length);
    offset += length;
    return value;
}

const std::uint8_t* MsgDecoder::Take(std::size_t count, std::size_t end)
{
    // Comparing with the bytes left, not `offset + count` with `end`, cannot overflow however
    // large `count` is.
    if (count > end - offset)
        throw Error(std::to_string(count) + " bytes needed, " + std::to_string(end - offset) +
                    " left in the message");
    const std::uint8_t* at = buffer.data() + offset;
    offset += count;
    return at;
}

void MsgDecoder::decodeMsg(Value& msg, const CompiledProto& proto, std::size_t end, int depth,
                           Allocator& alloc)
{
    // The data decides how deep a self-referring type nests, so the limit is what bounds the
    // recursion.
    if (depth > ProtoTable::kMaxNesting) throw Error("messages nested deeper than the limit");
    FieldSlots slots(proto.Fields().size());
    while (offset < end) {
        // Key 0x12 is tag 2. How the value is read depends on the proto's type alone.
        const std::uint32_t tag = ReadVarint(end) >> 3; // the wire type bits are not needed
        const char* error = nullptr;
        std::string_view name;
        const int index = proto.FieldForTag(tag, error, name);
        if (index < 0) {
            // A tag without a table entry, or whose entry has no name, can only be reported by
            // number.
            if (name.empty()) throw Error("field tag " + std::to_string(tag) + " " + error);
            throw Error("field " + Quoted(name) + " " + error);
        }
        const CompiledField& field = proto.Fields()[index];
        int& slot = slots[index];
        const auto nameLength = static_cast<rapidjson::SizeType>(field.name.size());
        if (field.option == FieldOption::Repeated) {
            if (slot < 0) {
                msg.AddMember(Value(field.name.data(), nameLength, alloc), Value(rapidjson::kArrayType),
                              alloc);
                slot = static_cast<int>(msg.MemberCount()) - 1;
            }
            // A repeated field may occur again later in the body; its new elements join the same
            // array.
            decodeArray((msg.MemberBegin() + slot)->value, proto, index, end, depth, alloc);
        } else {
            // AddMember does not look for an existing key, so a second value would leave two
            // members with the same name.
            if (slot >= 0) throw Error("field " + Quoted(field.name) + " occurs twice");
            Value value = decodeProp(proto, index, end, depth, alloc);
            msg.AddMember(Value(field.name.data(), nameLength, alloc), value, alloc);
            slot = static_cast<int>(msg.MemberCount()) - 1;
        }
    }
}

Value MsgDecoder::decodeProp(const CompiledProto& proto, int index, std::size_t end, int depth,
                             Allocator& alloc)
{
    const CompiledField& field = proto.Fields()[index];
    switch (field.kind) {
    case ValueKind::UInt32:
        return Value(ReadVarint(end));
    case ValueKind::SInt32:
        return Value(Decoder::unzigzag(ReadVarint(end)));
    case ValueKind::Float:
        return Value(static_cast<double>(Decoder::readFloat(Take(4, end))));
    case ValueKind::Double:
        return Value(Decoder::readDouble(Take(8, end)));
    case ValueKind::String: {
        const std::uint32_t length = ReadVarint(end);
        const auto* at = reinterpret_cast<const char*>(Take(length, end));
        if (!engine::IsValidUtf8({at, length})) throw Error("string is not valid UTF-8");
        // The string is copied into the allocator because the body's bytes are only on loan.
        return Value(at, length, alloc);
    }
    case ValueKind::Message: {
        const CompiledProto* nested = proto.Nested(index);
        if (!nested) throw Error("type " + Quoted(field.type) + " does not resolve");
        const std::uint32_t length = ReadVarint(end);
        // This check keeps `offset + length` within the parent. The inner loop runs until it
        // reaches that point, so the parent then continues at the first byte after the nested
        // message.
        if (length > end - offset)
            throw Error("nested message of " + std::to_string(length) + " bytes runs past its parent");
        Value msg(rapidjson::kObjectType);
        decodeMsg(msg, *nested, offset + length, depth + 1, alloc);
        return msg;
    }
    default:
        throw Error("type " + Quoted(field.type) + " is not supported (no 64-bit decoding)");
    }
}

void MsgDecoder::decodeArray(Value& list, const CompiledProto& proto, int index, std::size_t end, int depth,
                             Allocator& alloc)
{
    const ValueKind kind = proto.Fields()[index].kind;
    // Other kinds carry a key before each element, so one call adds one element. Simple kinds have
    // one key, a count and then the bare values.
    if (!Util::isSimpleKind(kind)) {
        list.PushBack(decodeProp(proto, index, end, depth, alloc), alloc);
        return;
    }
    // Each element takes at least one byte, so a count beyond the data is refused before the
    // array grows for it.
    const std::uint32_t count = ReadVarint(end);
    if (count > end - offset)
        throw Error("array of " + std::to_string(count) + " elements runs past the message");
    // Counts the elements already there, as the field may have occurred before.
    list.Reserve(list.Size() + count, alloc);
    if (kind == ValueKind::UInt32) {
        // Tile lists and ids: the common packed array, without the per-element dispatch.
        for (std::uint32_t i = 0; i < count; ++i)
            list.PushBack(Value(ReadVarint(end)), alloc);
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i)
        list.PushBack(decodeProp(proto, index, end, depth, alloc), alloc);
}

} // namespace tilehost::host
