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

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string NumberText(const Value& v)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    if (!v.Accept(writer)) throw Error("number cannot be written as text");
    return text.GetString();
}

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
        if (d >= std::numeric_limits<std::int32_t>::min() && d <= std::numeric_limits<std::int32_t>::max() &&
            std::trunc(d) == d)
            return static_cast<std::int32_t>(d);
    }
    NotA(v, "sInt32");
}

template <typename T> T FloatingOf(const Value& v, const char* type)
{
    if (v.IsNumber()) return static_cast<T>(v.GetDouble());
    if (v.IsString()) {
        T out{};
        const char* first = v.GetString();
        const char* last = first + v.GetStringLength();
        auto [end, ec] = std::from_chars(first, last, out);
        if (v.GetStringLength() > 0 && ec == std::errc() && end == last) return out;
    }
    NotA(v, type);
}

// Field tags must leave room for the three wire-type bits of a 32-bit key.
std::uint32_t TagOf(const Value& field, std::string_view name)
{
    const Value* tag = ProtoTable::Find(field, "tag");
    if (!tag || !tag->IsUint() || tag->GetUint() == 0 || tag->GetUint() > (0xFFFFFFFFu >> 3))
        throw Error("field " + Quoted(name) + " has no valid tag");
    return tag->GetUint();
}

void EncodeSimple(Bytes& out, const Value& v, ValueKind kind, std::string_view type)
{
    switch (kind) {
    case ValueKind::UInt32: Encoder::writeUInt32(out, UInt32Of(v)); break;
    case ValueKind::SInt32: Encoder::writeSInt32(out, SInt32Of(v)); break;
    case ValueKind::Float: Encoder::writeFloat(out, FloatingOf<float>(v, "float")); break;
    case ValueKind::Double: Encoder::writeDouble(out, FloatingOf<double>(v, "double")); break;
    default: throw Error("type " + Quoted(type) + " is not supported (no 64-bit encoding)");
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
    Encoder::writeUInt32(out, (tag << 3) | static_cast<std::uint32_t>(wireType));
}

std::optional<Bytes> MsgEncoder::encode(std::string_view route, const rapidjson::Value& msg)
{
    const Value* proto = ProtoTable::Find(protos, route);
    if (!proto) return std::nullopt;
    try {
        if (!proto->IsObject()) throw Error("proto is not a JSON object");
        if (!msg.IsObject()) throw Error("message is not a JSON object");
        if (!checkMsg(msg, *proto)) return std::nullopt;
        Bytes out;
        out.reserve(64);
        encodeMsg(out, *proto, msg, 0);
        return out;
    } catch (const Error& e) {
        throw Error("Protobuf.encode " + Quoted(route) + ": " + e.what());
    }
}

bool MsgEncoder::checkMsg(const rapidjson::Value& msg, const rapidjson::Value& proto)
{
    m_checkFailure = Check(msg, proto, 0);
    return m_checkFailure.empty();
}

std::string MsgEncoder::Check(const Value& msg, const Value& proto, int depth)
{
    if (depth > ProtoTable::kMaxNesting) throw Error("messages nested deeper than the limit");
    if (!msg.IsObject()) return "a nested message is not a JSON object";
    for (auto f = proto.MemberBegin(); f != proto.MemberEnd(); ++f) {
        const std::string_view name(f->name.GetString(), f->name.GetStringLength());
        const std::string_view option = ProtoTable::Text(f->value, "option");
        const std::string_view type = ProtoTable::Text(f->value, "type");
        const Value* value = ProtoTable::Find(msg, name);
        if (option == "required") {
            if (!value) return "required field " + Quoted(name) + " is missing";
        } else if (option == "optional" || option == "repeated") {
            if (!value || Util::kindOf(type) != ValueKind::Message) continue;
            const Value* nested = ProtoTable::Resolve(type, proto, protos);
            if (!nested) continue;
            std::string failure;
            if (option == "optional") {
                failure = Check(*value, *nested, depth + 1);
            } else if (!value->IsArray()) {
                failure = "a non-list value";
            } else {
                for (const Value& element : value->GetArray())
                    if (!(failure = Check(element, *nested, depth + 1)).empty()) break;
            }
            if (!failure.empty()) return "field " + Quoted(name) + ": " + failure;
        }
    }
    return {};
}

void MsgEncoder::encodeMsg(Bytes& out, const Value& proto, const Value& msg, int depth)
{
    if (depth > ProtoTable::kMaxNesting) throw Error("messages nested deeper than the limit");
    // The message's own key order decides the field order on the wire.
    for (auto m = msg.MemberBegin(); m != msg.MemberEnd(); ++m) {
        const std::string_view name(m->name.GetString(), m->name.GetStringLength());
        const Value* field = ProtoTable::Find(proto, name);
        if (!field || !field->IsObject()) continue;
        const std::string_view option = ProtoTable::Text(*field, "option");
        if (option == "required" || option == "optional") {
            const std::string_view type = ProtoTable::Text(*field, "type");
            if (type.empty() || !ProtoTable::Find(*field, "tag")) continue;
            encodeTag(out, TagOf(*field, name), Util::wireTypeOf(Util::kindOf(type)));
            encodeProp(out, m->value, type, proto, name, depth);
        } else if (option == "repeated") {
            if (!m->value.IsArray()) throw Error("repeated field " + Quoted(name) + " is not a list");
            if (!m->value.Empty()) encodeArray(out, m->value, *field, proto, name, depth);
        }
    }
}

void MsgEncoder::encodeProp(Bytes& out, const Value& value, std::string_view type, const Value& proto,
                            std::string_view field, int depth)
{
    const ValueKind kind = Util::kindOf(type);
    try {
        if (kind == ValueKind::String) {
            std::string text;
            if (value.IsString())
                text.assign(value.GetString(), value.GetStringLength());
            else if (value.IsNumber())
                text = NumberText(value);
            else
                throw Error("value is not a string");
            Encoder::writeUInt32(out, static_cast<std::uint32_t>(text.size()));
            out.insert(out.end(), text.begin(), text.end());
        } else if (kind == ValueKind::Message) {
            const Value* nested = ProtoTable::Resolve(type, proto, protos);
            // A key without its value would make the peer misread the rest of the body.
            if (!nested) throw Error("type " + Quoted(type) + " does not resolve");
            if (!value.IsObject()) throw Error("value is not a JSON object");
            const std::size_t start = out.size();
            encodeMsg(out, *nested, value, depth + 1);
            std::uint8_t prefix[5];
            std::size_t n = 0;
            for (auto len = static_cast<std::uint32_t>(out.size() - start);; len >>= 7) {
                prefix[n++] = static_cast<std::uint8_t>(len >= 0x80 ? (len & 0x7F) | 0x80 : len);
                if (len < 0x80) break;
            }
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(start), prefix, prefix + n);
        } else {
            EncodeSimple(out, value, kind, type);
        }
    } catch (const Error& e) {
        throw Error("field " + Quoted(field) + ": " + e.what());
    }
}

void MsgEncoder::encodeArray(Bytes& out, const Value& list, const Value& field, const Value& proto,
                             std::string_view name, int depth)
{
    const std::string_view type = ProtoTable::Text(field, "type");
    if (type.empty()) throw Error("repeated field " + Quoted(name) + " has no type");
    const std::uint32_t tag = TagOf(field, name);
    const ValueKind kind = Util::kindOf(type);
    if (Util::isSimpleKind(kind)) {
        // One key with the element's wire type, the count, then the bare elements.
        encodeTag(out, tag, Util::wireTypeOf(kind));
        Encoder::writeUInt32(out, list.Size());
        try {
            for (const Value& element : list.GetArray()) EncodeSimple(out, element, kind, type);
        } catch (const Error& e) {
            throw Error("field " + Quoted(name) + ": " + e.what());
        }
        return;
    }
    for (const Value& element : list.GetArray()) {
        encodeTag(out, tag, Util::wireTypeOf(kind));
        encodeProp(out, element, type, proto, name, depth);
    }
}

} // namespace tilehost::host
