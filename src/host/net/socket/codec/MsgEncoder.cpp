/*
 * Turns a JSON message into a binary body in two passes over the same compiled proto. encode finds
 * the route's proto and runs Check, and starts encodeMsg only if that finds nothing missing;
 * otherwise it returns no bytes and leaves the reason in m_checkFailure. encodeMsg walks the
 * message's keys and hands values to encodeProp or encodeArray, which append to one shared buffer
 * and come back to encodeMsg for nested messages. Values of the wrong type throw, and the field
 * names added on the way out lead from the route to the bad value.
 */
#include "host/net/socket/codec/MsgEncoder.h"

#include "engine/core/Error.h"
#include "host/net/socket/codec/ProtoTable.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace tilehost::host {

namespace {

using rapidjson::Value;

std::string Quoted(std::string_view s)
{
    return "'" + std::string(s) + "'";
}

std::string NumberText(const Value& v)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    // The default writer refuses NaN and infinity, which have no JSON text.
    if (!v.Accept(writer)) throw Error("number cannot be written as text");
    return text.GetString();
}

// Always throws, so the converters below can end with it instead of a return value.
[[noreturn]] void NotA(const Value& v, const char* type)
{
    std::string shown = v.IsString() ? Quoted(v.GetString()) : v.IsNumber() ? NumberText(v) : "a non-number";
    throw Error(shown + " is not a " + type);
}

// Numbers and numeric text are both accepted: the value is taken from its text form.
std::uint32_t UInt32Of(const Value& v)
{
    if (v.IsUint()) return v.GetUint();
    if (v.IsString()) return Encoder::parseUInt32({v.GetString(), v.GetStringLength()});
    if (v.IsDouble()) {
        const double d = v.GetDouble();
        // 3.0 is accepted as 3, while 3.5, -1.0 and NaN fall through to the error. The range is
        // tested before the cast because converting a double that does not fit is undefined.
        if (d >= 0 && d <= std::numeric_limits<std::uint32_t>::max() && std::trunc(d) == d)
            return static_cast<std::uint32_t>(d);
    }
    NotA(v, "uInt32");
}

std::int32_t SInt32Of(const Value& v)
{
    if (v.IsInt()) return v.GetInt();
    if (v.IsString()) return Encoder::parseSInt32({v.GetString(), v.GetStringLength()});
    if (v.IsDouble()) {
        const double d = v.GetDouble();
        // Both limits are exact as doubles, so these comparisons do not round.
        if (d >= std::numeric_limits<std::int32_t>::min() && d <= std::numeric_limits<std::int32_t>::max() &&
            std::trunc(d) == d)
            return static_cast<std::int32_t>(d);
    }
    NotA(v, "sInt32");
}

template <typename T> T FloatingOf(const Value& v, const char* type)
{
    if (v.IsNumber()) {
        const double d = v.GetDouble();
        // Out of single precision's range is infinity, not an undefined conversion.
        if (std::isfinite(d) && std::abs(d) > static_cast<double>(std::numeric_limits<T>::max()))
            return std::copysign(std::numeric_limits<T>::infinity(), static_cast<T>(d > 0 ? 1 : -1));
        return static_cast<T>(d);
    }
    if (v.IsString()) {
        T out{};
        const char* first = v.GetString();
        const char* last = first + v.GetStringLength();
        // Text is held to the range more strictly than a number: for a float, "1e50" raises an
        // error while the number 1e50 becomes infinity.
        auto [end, ec] = std::from_chars(first, last, out);
        if (v.GetStringLength() > 0 && ec == std::errc() && end == last) return out;
    }
    NotA(v, type);
}

// Writes the bare value without a key, so that encodeArray can put many behind one key. `type`
// serves only the error text.
void EncodeSimple(Bytes& out, const Value& v, ValueKind kind, std::string_view type)
{
    switch (kind) {
    case ValueKind::UInt32:
        Encoder::writeUInt32(out, UInt32Of(v));
        break;
    case ValueKind::SInt32:
        Encoder::writeSInt32(out, SInt32Of(v));
        break;
    case ValueKind::Float:
        Encoder::writeFloat(out, FloatingOf<float>(v, "float"));
        break;
    case ValueKind::Double:
        Encoder::writeDouble(out, FloatingOf<double>(v, "double"));
        break;
    default:
        throw Error("type " + Quoted(type) + " is not supported (no 64-bit encoding)");
    }
}

} // namespace

MsgEncoder::MsgEncoder(const rapidjson::Value& table)
{
    if (table.IsObject())
        protos.CopyFrom(table, protos.GetAllocator());
    else if (table.IsNull())
        protos.SetObject();
    else
        throw Error("MsgEncoder: the client proto table is not a JSON object");
}

void MsgEncoder::encodeTag(Bytes& out, std::uint32_t tag, int wireType)
{
    // Tag 2 with wire type 2 gives 0x12. The tag must be one that CompiledProto marked valid, or
    // the shift would lose its top bits.
    Encoder::writeUInt32(out, (tag << 3) | static_cast<std::uint32_t>(wireType));
}

std::optional<Bytes> MsgEncoder::encode(std::string_view route, const rapidjson::Value& msg)
{
    try {
        const CompiledProto* proto = m_cache.ForRoute(route);
        if (!proto) return std::nullopt;
        if (!msg.IsObject()) throw Error("message is not a JSON object");
        m_checkFailure = Check(msg, *proto, 0);
        // None therefore means either that the route has no proto or that the check failed; other
        // problems throw.
        if (!m_checkFailure.empty()) return std::nullopt;
        Bytes out;
        out.reserve(256);
        encodeMsg(out, *proto, msg, 0);
        return out;
    } catch (const Error& e) {
        throw Error("Protobuf.encode " + Quoted(route) + ": " + e.what());
    }
}

bool MsgEncoder::checkMsg(const rapidjson::Value& msg, const rapidjson::Value& proto)
{
    // Runs the first pass alone. The compiled form refers to `proto`, which must therefore live as
    // long as that form is in use.
    m_checkFailure = Check(msg, m_cache.Get(proto), 0);
    return m_checkFailure.empty();
}

// Returns the first failure as text, or an empty string when the message passes. Exceptions are
// left for cases such as too deep nesting, which are not a matter of missing fields.
std::string MsgEncoder::Check(const Value& msg, const CompiledProto& proto, int depth)
{
    if (depth > ProtoTable::kMaxNesting) throw Error("messages nested deeper than the limit");
    if (!msg.IsObject()) return "a nested message is not a JSON object";
    const auto& fields = proto.Fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const CompiledField& f = fields[i];
        if (f.option != FieldOption::Required && f.option != FieldOption::Optional &&
            f.option != FieldOption::Repeated)
            continue;
        const Value* value = ProtoTable::Find(msg, f.name);
        // For a required field, presence is the whole test; only optional and repeated fields are
        // followed into their nested messages.
        if (f.option == FieldOption::Required) {
            if (!value) return "required field " + Quoted(f.name) + " is missing";
            continue;
        }
        // Simple and string values are not looked at here. A wrong one throws in the second pass.
        if (!value || f.kind != ValueKind::Message) continue;
        const CompiledProto* nested = proto.Nested(static_cast<int>(i));
        // An unresolved type is no failure yet: encodeProp raises the error if such a value has to
        // be written.
        if (!nested) continue;
        std::string failure;
        if (f.option == FieldOption::Optional) {
            failure = Check(*value, *nested, depth + 1);
        } else if (!value->IsArray()) {
            failure = "a non-list value";
        } else {
            // Stops at the first bad element, so `failure` keeps its text.
            for (const Value& element : value->GetArray())
                if (!(failure = Check(element, *nested, depth + 1)).empty()) break;
        }
        // Each level adds its name in front, as in "field 'a': required field 'b' is missing".
        if (!failure.empty()) return "field " + Quoted(f.name) + ": " + failure;
    }
    return {};
}

void MsgEncoder::encodeMsg(Bytes& out, const CompiledProto& proto, const Value& msg, int depth)
{
    // Check does not descend into required fields, so their nesting is first limited here.
    if (depth > ProtoTable::kMaxNesting) throw Error("messages nested deeper than the limit");
    // The message's own key order decides the field order on the wire.
    for (auto m = msg.MemberBegin(); m != msg.MemberEnd(); ++m) {
        const int index = proto.FieldIndex({m->name.GetString(), m->name.GetStringLength()});
        // Keys that the proto does not know are left out of the body without an error.
        if (index < 0) continue;
        const CompiledField& f = proto.Fields()[index];
        if (f.option == FieldOption::Required || f.option == FieldOption::Optional) {
            // Skipping is possible only because the key is not written yet; once it is, a value
            // has to follow.
            if (f.type.empty() || f.tagState == CompiledField::Tag::Absent) continue;
            if (f.tagState == CompiledField::Tag::Invalid)
                throw Error("field " + Quoted(f.name) + " has no valid tag");
            encodeTag(out, f.tag, Util::wireTypeOf(f.kind));
            encodeProp(out, m->value, proto, index, depth);
        } else if (f.option == FieldOption::Repeated) {
            if (!m->value.IsArray()) throw Error("repeated field " + Quoted(f.name) + " is not a list");
            // An empty list writes nothing, so the decoded object will lack the field rather than
            // hold an empty array.
            if (!m->value.Empty()) encodeArray(out, m->value, proto, index, depth);
        }
    }
}

void MsgEncoder::encodeProp(Bytes& out, const Value& value, const CompiledProto& proto, int index, int depth)
{
    const CompiledField& f = proto.Fields()[index];
    try {
        if (f.kind == ValueKind::String) {
            if (value.IsString()) {
                Encoder::writeUInt32(out, value.GetStringLength());
                out.insert(out.end(), value.GetString(), value.GetString() + value.GetStringLength());
            } else if (value.IsNumber()) {
                // A number in a string field is sent as its JSON text: 5 becomes 01 35, the length
                // and the digit.
                const std::string text = NumberText(value);
                Encoder::writeUInt32(out, static_cast<std::uint32_t>(text.size()));
                out.insert(out.end(), text.begin(), text.end());
            } else {
                throw Error("value is not a string");
            }
        } else if (f.kind == ValueKind::Message) {
            const CompiledProto* nested = proto.Nested(index);
            // A key without its value would make the peer misread the rest of the body.
            if (!nested) throw Error("type " + Quoted(f.type) + " does not resolve");
            if (!value.IsObject()) throw Error("value is not a JSON object");
            // One byte is kept for the length, enough for most nested messages; a longer length
            // makes room for its extra bytes afterwards.
            const std::size_t at = out.size();
            // The place is remembered as an index because `out` may move its storage while it
            // grows.
            out.push_back(0);
            encodeMsg(out, *nested, value, depth + 1);
            const auto length = static_cast<std::uint32_t>(out.size() - at - 1);
            if (length < 0x80) {
                out[at] = static_cast<std::uint8_t>(length);
            } else {
                // A nested message of 200 bytes needs the prefix C8 01: C8 replaces the reserved
                // byte, and 01 is inserted after it, which shifts the 200 bytes by one.
                Bytes prefix;
                Encoder::writeUInt32(prefix, length);
                out[at] = prefix[0];
                out.insert(out.begin() + static_cast<std::ptrdiff_t>(at) + 1, prefix.begin() + 1,
                           prefix.end());
            }
        } else {
            EncodeSimple(out, value, f.kind, f.type);
        }
    } catch (const Error& e) {
        // Nested calls pass through here level by level, so the outermost field name ends up
        // first.
        throw Error("field " + Quoted(f.name) + ": " + e.what());
    }
}

void MsgEncoder::encodeArray(Bytes& out, const Value& list, const CompiledProto& proto, int index, int depth)
{
    const CompiledField& f = proto.Fields()[index];
    // A list with elements must have a type and a valid tag. A single field that lacks either is
    // skipped in encodeMsg, but here the error is raised.
    if (f.type.empty()) throw Error("repeated field " + Quoted(f.name) + " has no type");
    if (f.tagState != CompiledField::Tag::Valid) throw Error("field " + Quoted(f.name) + " has no valid tag");
    if (Util::isSimpleKind(f.kind)) {
        // One key with the element's wire type, the count, then the bare elements.
        encodeTag(out, f.tag, Util::wireTypeOf(f.kind));
        // For the uInt32 list [1, 300], 02 01 AC 02 follows the key.
        Encoder::writeUInt32(out, list.Size());
        try {
            for (const Value& element : list.GetArray())
                EncodeSimple(out, element, f.kind, f.type);
        } catch (const Error& e) {
            // EncodeSimple does not know the field, so its name is added here; encodeProp adds it
            // itself for the loop below.
            throw Error("field " + Quoted(f.name) + ": " + e.what());
        }
        return;
    }
    for (const Value& element : list.GetArray()) {
        // Strings and messages repeat the key for each element, and decodeArray gathers them one
        // at a time into the same list.
        encodeTag(out, f.tag, Util::wireTypeOf(f.kind));
        encodeProp(out, element, proto, index, depth);
    }
}

} // namespace tilehost::host
