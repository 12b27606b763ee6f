/*
 * Translates between message bytes and JSON values for the server's end of the protocol. Decode
 * reads the flag byte, then a request's id, then the route as a dictionary code or as text, and
 * takes what is left as the body. The two encoders write their own header and share AppendBody,
 * which chooses between protobuf and JSON by whether the route has a proto. The dictionary and
 * protos are set in the constructor, and both directions rely on them.
 */
#include "host/net/devserver/ServerCodec.h"

#include "engine/core/Error.h"
#include "engine/core/Utf8.h"
#include "host/net/socket/JsonText.h"
#include "host/net/socket/MessageProtocol.h"
#include "host/net/socket/MessageType.h"
#include "host/net/socket/codec/Decoder.h"
#include "host/net/socket/codec/Encoder.h"

namespace tilehost::host {

namespace {

const rapidjson::Value& Empty()
{
    static const rapidjson::Value empty(rapidjson::kObjectType);
    return empty;
}

// The key is built from pointer and length because a string_view need not end in a null. IsObject
// comes first, as member lookup is only valid on an object and the proto table may be null.
bool HasProto(const rapidjson::Value& protos, std::string_view route)
{
    return protos.IsObject() && protos.HasMember(rapidjson::Value(rapidjson::StringRef(
                                    route.data(), static_cast<rapidjson::SizeType>(route.size()))));
}

} // namespace

ServerCodec::ServerCodec(const rapidjson::Value& dict, const rapidjson::Value& serverProtos,
                         const rapidjson::Value& clientProtos)
    : m_protobuf(serverProtos, clientProtos)
{
    // The client's own reading of the dictionary, so both ends agree on what is valid.
    MessageProtocol client(dict, Empty(), Empty());
    // The temporary MessageProtocol is used only for its two tables, so they are moved out before
    // it is destroyed.
    m_dict = std::move(client.dict);
    m_abbrs = std::move(client.abbrs);
}

ClientMessage ServerCodec::Decode(ByteView bytes)
{
    if (bytes.empty()) throw Error("empty message");
    const std::uint8_t flag = bytes[0];
    const auto type = static_cast<MessageType>((flag >> 1) & MessageProtocol::MSG_Type_Mask);
    if (type != MessageType::MSG_REQUEST && type != MessageType::MSG_NOTIFY)
        throw Error("message type " + std::to_string(static_cast<int>(type)) + " is not sent by clients");
    ClientMessage msg;
    std::size_t at = 1;
    if (type == MessageType::MSG_REQUEST) {
        std::size_t length = 0;
        msg.id = Decoder::decodeUInt32(at, bytes, length);
        // Id 0 marks a notify in ClientMessage, so a request carrying it could not be told from
        // one.
        if (msg.id == 0) throw Error("request with id 0");
        at += length;
    }
    if (flag & MessageProtocol::MSG_Route_Mask) {
        if (bytes.size() < at + 2) throw Error("message ends inside its route code");
        // Big-endian: bytes 01 02 give code 258.
        const auto code = static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
        auto found = m_abbrs.find(code);
        if (found == m_abbrs.end())
            throw Error("route code " + std::to_string(code) + " is not in the dictionary");
        msg.route = found->second;
        at += 2;
    } else {
        if (bytes.size() < at + 1) throw Error("message ends before its route length");
        const std::size_t n = bytes[at];
        // With the length byte at 1 and n = 5, the message needs at least 7 bytes; the check
        // precedes the read, so assign stays within the message.
        if (bytes.size() < at + 1 + n)
            throw Error("route of " + std::to_string(n) + " bytes runs past the message");
        msg.route.assign(reinterpret_cast<const char*>(bytes.data()) + at + 1, n);
        if (!engine::IsValidUtf8(msg.route)) throw Error("route is not valid UTF-8");
        at += 1 + n;
    }
    const ByteView body = bytes.subspan(at);
    // When the protobuf decoder yields no value for this route, the body is parsed as JSON text,
    // which has to be an object.
    if (auto decoded = m_protobuf.decode(msg.route, body))
        msg.data = std::move(*decoded);
    else
        msg.data = JsonText::ParseObject(body, "the body of ", msg.route);
    return msg;
}

Bytes ServerCodec::EncodeResponse(std::uint32_t id, std::string_view route, const rapidjson::Value& msg)
{
    Bytes out;
    out.reserve(16);
    // The route is not written into a response: the id alone ties it to its request, and the route
    // only picks the body's encoding.
    out.push_back(static_cast<std::uint8_t>(static_cast<int>(MessageType::MSG_RESPONSE) << 1));
    Encoder::writeUInt32(out, id);
    AppendBody(out, route, msg);
    return out;
}

Bytes ServerCodec::EncodePush(std::string_view route, const rapidjson::Value& msg)
{
    // Applies to routes in the dictionary too, although only the text form below stores the length
    // in a single byte.
    if (route.size() > MessageProtocol::MSG_Route_Limit) throw Error("Route is too long!");
    Bytes out;
    out.reserve(16 + route.size());
    out.push_back(static_cast<std::uint8_t>(static_cast<int>(MessageType::MSG_PUSH) << 1));
    // A route in the dictionary shrinks to two bytes, high byte first as Decode reads them, and
    // the flag bit tells the reader which form follows.
    if (auto code = m_dict.find(route); code != m_dict.end()) {
        out[0] |= MessageProtocol::MSG_Route_Mask;
        out.push_back(static_cast<std::uint8_t>(code->second >> 8));
        out.push_back(static_cast<std::uint8_t>(code->second));
    } else {
        out.push_back(static_cast<std::uint8_t>(route.size()));
        out.insert(out.end(), route.begin(), route.end());
    }
    AppendBody(out, route, msg);
    return out;
}

void ServerCodec::AppendBody(Bytes& out, std::string_view route, const rapidjson::Value& msg)
{
    if (HasProto(m_protobuf.encoder.protos, route)) {
        auto body = m_protobuf.encode(route, msg);
        // A route with a proto never falls back to JSON, since the reader picks the decoding by
        // route as well.
        if (!body)
            throw Error("the message to '" + std::string(route) +
                        "' does not match its proto: " + m_protobuf.encoder.lastCheckFailure());
        out.insert(out.end(), body->begin(), body->end());
        return;
    }
    if (!msg.IsObject()) throw Error("the body to '" + std::string(route) + "' is not a JSON object");
    const std::string text = JsonText::Write(msg);
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace tilehost::host
