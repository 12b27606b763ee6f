/*
 * Translates between a session's messages and their bytes, using the tables from the handshake.
 * The constructor builds the route dictionary in both directions and sets up the proto codec.
 * encode writes flag, id, route and body, and records each request's route in reqMap; decode uses
 * that record to find the route of a response, which carries just the id. Because of this shared
 * state, both directions of a session must go through the same instance.
 */
#include "host/net/socket/MessageProtocol.h"

#include "engine/core/Error.h"
#include "host/net/socket/JsonText.h"
#include "host/net/socket/codec/Decoder.h"
#include "host/net/socket/codec/Encoder.h"
#include "engine/core/Utf8.h"

#include <charconv>

namespace tilehost::host {

namespace {

std::string Quoted(std::string_view s)
{
    return "'" + std::string(s) + "'";
}

// Accepts 5 and "5". The text "70000" fails because from_chars reports a value out of range for 16
// bits, and "5a" fails because text is left over.
std::uint16_t RouteCode(const rapidjson::Value& v, std::string_view route)
{
    if (v.IsUint() && v.GetUint() <= 0xFFFF) return static_cast<std::uint16_t>(v.GetUint());
    if (v.IsString()) {
        std::uint16_t code = 0;
        const char* last = v.GetString() + v.GetStringLength();
        auto [end, ec] = std::from_chars(v.GetString(), last, code);
        if (v.GetStringLength() > 0 && ec == std::errc() && end == last) return code;
    }
    throw Error("MessageProtocol: the code of route " + Quoted(route) + " is not a number from 0 to 65535");
}

// Hands back its own argument, so the check can sit inside the constructor's initializer list and
// run before the codec sees the table.
const rapidjson::Value& TableOrNull(const rapidjson::Value& v, const char* what)
{
    if (v.IsNull() || v.IsObject()) return v;
    throw Error(std::string("MessageProtocol: ") + what + " is not a JSON object");
}

} // namespace

MessageProtocol::MessageProtocol(const rapidjson::Value& routeDict, const rapidjson::Value& serverProtos,
                                 const rapidjson::Value& clientProtos)
    : protobuf(TableOrNull(clientProtos, "the client protos"), TableOrNull(serverProtos, "the server protos"))
{
    TableOrNull(routeDict, "the route dictionary");
    if (routeDict.IsObject()) {
        for (auto m = routeDict.MemberBegin(); m != routeDict.MemberEnd(); ++m) {
            std::string route(m->name.GetString(), m->name.GetStringLength());
            const std::uint16_t code = RouteCode(m->value, route);
            // If two routes share a code, the later one wins here, while dict keeps the code for
            // both.
            abbrs[code] = route;
            // Comes after the abbrs line because it moves the route string away.
            dict[std::move(route)] = code;
        }
    }
    // Deep copies with their own allocators. encode consults protobuf.encoder.protos, so changing
    // these copies does not alter how messages are encoded.
    encodeProtos.CopyFrom(protobuf.encoder.protos, encodeProtos.GetAllocator());
    decodeProtos.CopyFrom(protobuf.decoder.protos, decodeProtos.GetAllocator());
}

// The request is recorded as the last step, so an error at any earlier point leaves reqMap as it
// was. An id is free again once decode has matched its response.
Bytes MessageProtocol::encode(std::string_view route, std::uint32_t id, const rapidjson::Value& msg)
{
    if (route.size() > MSG_Route_Limit) throw Error("Route is too long!");
    if (id != 0 && reqMap.contains(id))
        throw Error("MessageProtocol.encode " + Quoted(route) + ": request id " + std::to_string(id) +
                    " is still waiting for its response");
    Bytes out;
    // Eight bytes cover the flag, a varint id of up to five bytes and a two-byte route code.
    out.reserve(8 + route.size());
    // Placeholder for the flag byte, which depends on whether the route turns out to have a code.
    out.push_back(0);
    const auto type = id != 0 ? MessageType::MSG_REQUEST : MessageType::MSG_NOTIFY;
    if (id != 0) Encoder::writeUInt32(out, id);
    std::uint8_t compressed = 0;
    if (auto code = dict.find(route); code != dict.end()) {
        // High byte first: code 300 is written as 1, 44.
        out.push_back(static_cast<std::uint8_t>(code->second >> 8));
        out.push_back(static_cast<std::uint8_t>(code->second));
        compressed = MSG_Route_Mask;
    } else {
        // The length fits in one byte because of the MSG_Route_Limit check above.
        out.push_back(static_cast<std::uint8_t>(route.size()));
        out.insert(out.end(), route.begin(), route.end());
    }
    // A request with a text route gives 0; a notify with a route code gives (1 << 1) | 1 = 3.
    out[0] = static_cast<std::uint8_t>((static_cast<int>(type) << 1) | compressed);

    // The proto table decides the body format per route. StringRef wraps the route for the lookup
    // without copying it.
    if (protobuf.encoder.protos.HasMember(rapidjson::Value(
            rapidjson::StringRef(route.data(), static_cast<rapidjson::SizeType>(route.size()))))) {
        std::optional<Bytes> body = protobuf.encode(route, msg);
        if (!body)
            throw Error("MessageProtocol.encode " + Quoted(route) +
                        ": the message does not match its proto: " + protobuf.encoder.lastCheckFailure());
        out.insert(out.end(), body->begin(), body->end());
    } else {
        if (!msg.IsObject())
            throw Error("MessageProtocol.encode " + Quoted(route) + ": the body is not a JSON object");
        std::string text;
        // Caught and raised again so that the error names the route, which JsonText does not know.
        try {
            text = JsonText::Write(msg);
        } catch (const Error& e) {
            throw Error("MessageProtocol.encode " + Quoted(route) + ": " + e.what());
        }
        out.insert(out.end(), text.begin(), text.end());
    }
    // Reached for requests whose bytes are complete. The id was checked as unused above, so
    // emplace inserts.
    if (id != 0) reqMap.emplace(id, std::string(route));
    return out;
}

std::optional<Message> MessageProtocol::decode(ByteView bytes)
{
    if (bytes.empty()) throw Error("MessageProtocol.decode: empty message");
    const std::uint8_t flag = bytes[0];
    // Flag 7 is binary 111: shifted right it gives 3, a push, and its lowest bit says that a route
    // code follows.
    const auto type = static_cast<MessageType>((flag >> 1) & MSG_Type_Mask);
    std::string route;
    std::uint32_t id = 0;
    std::size_t bodyStart = 0;
    if (type == MessageType::MSG_PUSH) {
        if (flag & MSG_Route_Mask) {
            if (bytes.size() < 3) throw Error("MessageProtocol.decode: push ends inside its route code");
            const auto code = static_cast<std::uint16_t>((bytes[1] << 8) | bytes[2]);
            auto found = abbrs.find(code);
            if (found == abbrs.end())
                throw Error("MessageProtocol.decode: route code " + std::to_string(code) +
                            " is not in the dictionary");
            route = found->second;
            bodyStart = 3;
        } else {
            if (bytes.size() < 2) throw Error("MessageProtocol.decode: push ends before its route length");
            // The length byte can be 0 to 255, so the next check keeps the route inside the
            // message before any of it is read.
            const std::size_t n = bytes[1];
            if (bytes.size() < 2 + n)
                throw Error("MessageProtocol.decode: push route of " + std::to_string(n) +
                            " bytes runs past the message");
            route.assign(reinterpret_cast<const char*>(bytes.data()) + 2, n);
            if (!engine::IsValidUtf8(route)) throw Error("MessageProtocol.decode: push route is not valid UTF-8");
            bodyStart = 2 + n;
        }
    } else if (type == MessageType::MSG_RESPONSE) {
        std::size_t length = 0;
        try {
            // Reading starts at offset 1, after the flag; `length` receives the number of bytes
            // the id took, which locates the body.
            id = Decoder::decodeUInt32(1, bytes, length);
        } catch (const Error& e) {
            throw Error(std::string("MessageProtocol.decode: response id: ") + e.what());
        }
        auto pending = reqMap.find(id);
        // A response nobody waits for is dropped without an error, for instance a second answer to
        // the same id. Id 0 marks a notify and is not recorded by encode.
        if (id == 0 || pending == reqMap.end()) return std::nullopt;
        route = std::move(pending->second);
        // The entry goes before the body is decoded, so a response with a malformed body still
        // uses up its request.
        reqMap.erase(pending);
        bodyStart = 1 + length;
    } else {
        // Requests, notifies and the undefined types 4 to 7 end here.
        return std::nullopt;
    }
    // DecodeBody gets a view of route, so the string is moved into the Message afterwards, in a
    // separate statement.
    rapidjson::Document data = DecodeBody(route, bytes.subspan(bodyStart));
    return Message(type, id, std::move(route), std::move(data));
}

rapidjson::Document MessageProtocol::DecodeBody(std::string_view route, ByteView body)
{
    // The proto codec is asked first; when it returns no document, the body is read as JSON text.
    if (std::optional<rapidjson::Document> decoded = protobuf.decode(route, body)) return std::move(*decoded);
    return JsonText::ParseObject(body, "MessageProtocol.decode: the body of ", route);
}

} // namespace tilehost::host
