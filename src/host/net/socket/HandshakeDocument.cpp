/*
 * Builds the client's handshake text and turns the server's answer into a HandshakeResponse.
 * Request assembles a document with a fixed "sys" part and the caller's "user" part, then has
 * JsonText write it. ParseResponse works the other way: JsonText parses the body, the code is
 * checked before anything else is read, and each part is then validated and deep-copied. The
 * result therefore does not depend on the parsed document, which is destroyed on return.
 */
#include "host/net/socket/HandshakeDocument.h"

#include "engine/core/Error.h"
#include "host/net/socket/JsonText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace tilehost::host {

namespace {

using rapidjson::Value;

// `object` must be a JSON object, as FindMember requires. A member that is present but JSON null
// gives a non-null pointer, so callers test IsNull separately.
const Value* Member(const Value& object, const char* key)
{
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Numbers or numeric text, as the server may send either; none when it is neither.
std::optional<double> NumberOf(const Value& v)
{
    if (v.IsNumber()) return v.GetDouble();
    if (v.IsString()) {
        double d = 0;
        const char* last = v.GetString() + v.GetStringLength();
        auto [end, ec] = std::from_chars(v.GetString(), last, d);
        // The whole text has to be consumed: "200" gives 200, while "200 " and "200x" leave end
        // short of last and give none.
        if (v.GetStringLength() > 0 && ec == std::errc() && end == last) return d;
    }
    return std::nullopt;
}

// Absent and null both become {}. Anything else is copied with the target's own allocator, so the
// copy survives the source document.
void CopyObject(rapidjson::Document& to, const Value* from, const char* what)
{
    if (!from || from->IsNull()) {
        to.SetObject();
        return;
    }
    if (!from->IsObject()) throw Error(std::string("Handshake response: ") + what + " is not a JSON object");
    to.CopyFrom(*from, to.GetAllocator());
}

} // namespace

std::string HandshakeDocument::Request(const rapidjson::Value* user)
{
    if (user && !user->IsNull() && !user->IsObject())
        throw Error("Handshake request: user is not a JSON object");
    rapidjson::Document doc(rapidjson::kObjectType);
    auto& a = doc.GetAllocator();
    Value sys(rapidjson::kObjectType);
    // StringRef stores the pointer without copying, which is fine for these static constants.
    sys.AddMember("type", rapidjson::StringRef(Type), a);
    sys.AddMember("version", rapidjson::StringRef(Version), a);
    sys.AddMember("rsa", Value(rapidjson::kObjectType), a);
    sys.AddMember("protoVersion", 0, a);
    doc.AddMember("sys", sys, a);
    Value userCopy(rapidjson::kObjectType);
    // The copy uses the new document's allocator; AddMember then moves it in, leaving the caller's
    // object unchanged.
    if (user && user->IsObject()) userCopy.CopyFrom(*user, a);
    doc.AddMember("user", userCopy, a);
    return JsonText::Write(doc);
}

HandshakeResponse HandshakeDocument::ParseResponse(ByteView body)
{
    const rapidjson::Document doc = JsonText::ParseObject(body, "Handshake response");
    const Value* code = Member(doc, "code");
    const Value* sys = Member(doc, "sys");
    const std::optional<double> codeNumber = code ? NumberOf(*code) : std::nullopt;
    // Both 200 and "200" pass; 200.5 or a missing code raises ErrorText.
    if (!sys || !sys->IsObject() || !codeNumber || *codeNumber != 200) throw Error(ErrorText);

    HandshakeResponse response;
    response.code = 200;
    if (const Value* heartbeat = Member(*sys, "heartbeat"); heartbeat && !heartbeat->IsNull()) {
        // The negated comparison below also rejects NaN, which from_chars can produce from the
        // text "nan". The bound is 2147483647 / 1000 = 2147483 in integer division.
        const std::optional<double> seconds = NumberOf(*heartbeat);
        // The session counts the interval in milliseconds in 32 bits.
        if (!seconds || !(std::abs(*seconds) <= std::numeric_limits<std::int32_t>::max() / 1000))
            throw Error("Handshake response: sys.heartbeat is not a number of seconds up to 2147483");
        // Fractions are cut off: 1.5 becomes 1, and 0.9 becomes 0, which means no heartbeat.
        response.heartbeat = static_cast<int>(*seconds);
    }
    CopyObject(response.dict, Member(*sys, "dict"), "sys.dict");
    const Value* protos = Member(*sys, "protos");
    if (protos && !protos->IsNull() && !protos->IsObject())
        throw Error("Handshake response: sys.protos is not a JSON object");
    const bool hasProtos = protos && protos->IsObject();
    CopyObject(response.serverProtos, hasProtos ? Member(*protos, "server") : nullptr, "sys.protos.server");
    CopyObject(response.clientProtos, hasProtos ? Member(*protos, "client") : nullptr, "sys.protos.client");
    CopyObject(response.user, Member(doc, "user"), "user");
    return response;
}

} // namespace tilehost::host
