// Binary message bodies against a proto table with every value kind, a shared type, a nested
// type and a recursive one. Whatever decodes must survive an encode and decode unchanged.
#include "engine/core/Error.h"
#include "host/net/socket/codec/MsgDecoder.h"
#include "host/net/socket/codec/MsgEncoder.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <string>

namespace {

// Card sits at the top level under "message Card", while Node is declared inside r.all and names
// itself. Field x has a type that nothing here declares, and tag 14 maps to ghost, which has no
// field entry, so input can also reach a type and a name that do not resolve.
const char* kProtos = R"({
 "r.all": {"u":{"option":"optional","type":"uInt32","tag":1},
           "s":{"option":"optional","type":"sInt32","tag":2},
           "i":{"option":"optional","type":"int32","tag":3},
           "f":{"option":"optional","type":"float","tag":4},
           "d":{"option":"optional","type":"double","tag":5},
           "t":{"option":"optional","type":"string","tag":6},
           "ru":{"option":"repeated","type":"uInt32","tag":7},
           "rt":{"option":"repeated","type":"string","tag":8},
           "c":{"option":"optional","type":"Card","tag":9},
           "rc":{"option":"repeated","type":"Card","tag":10},
           "n":{"option":"optional","type":"Node","tag":11},
           "big":{"option":"optional","type":"uInt64","tag":12},
           "x":{"option":"optional","type":"Missing","tag":13},
           "__messages":{"Node":{"v":{"option":"required","type":"sInt32","tag":1},
                                 "next":{"option":"optional","type":"Node","tag":2},
                                 "rf":{"option":"repeated","type":"float","tag":3},
                                 "__messages":{},"__tags":{"1":"v","2":"next","3":"rf"}}},
           "__tags":{"1":"u","2":"s","3":"i","4":"f","5":"d","6":"t","7":"ru","8":"rt","9":"c","10":"rc",
                     "11":"n","12":"big","13":"x","14":"ghost"}},
 "r.none": {"__messages":{},"__tags":{}},
 "message Card": {"id":{"option":"required","type":"uInt32","tag":1},
                  "name":{"option":"optional","type":"string","tag":2},
                  "__messages":{},"__tags":{"1":"id","2":"name"}}
})";

// Members are built in declaration order, so table must stay first: the initializer of decoder
// calls Table(), which parses it, and encoder then gets the same parsed document.
struct Codec {
    rapidjson::Document table;
    tilehost::host::MsgDecoder decoder{Table()};
    tilehost::host::MsgEncoder encoder{Table()};
    const rapidjson::Document& Table()
    {
        // A new Document is null, and parsing turns it into an object, so the second call skips
        // this.
        if (table.IsNull()) table.Parse(kProtos);
        return table;
    }
};

std::string Text(const rapidjson::Value& v)
{
    rapidjson::StringBuffer out;
    // Without the NaN and infinity flag the writer refuses such a number and Accept stops there,
    // leaving cut-off text to compare.
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      rapidjson::kWriteNanAndInfFlag>
        writer(out);
    v.Accept(writer);
    return out.GetString();
}

// An empty list goes on the wire as nothing, so it cannot come back.
void DropEmptyLists(rapidjson::Value& v)
{
    if (v.IsArray()) {
        for (auto& e : v.GetArray())
            DropEmptyLists(e);
        return;
    }
    if (!v.IsObject()) return;
    for (rapidjson::SizeType i = 0; i < v.MemberCount();) {
        auto m = v.MemberBegin() + i;
        if (m->value.IsArray() && m->value.Empty()) {
            // EraseMember keeps the order of the remaining members, and Text compares in that
            // order. The next member moves into slot i, so i must not advance:
            // {"ru":[],"n":{"v":1,"rf":[]}} ends as {"n":{"v":1}}.
            v.EraseMember(m);
        } else {
            DropEmptyLists(m->value);
            ++i;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Codec codec;
    if (size == 0) return 0;
    // The lowest bit of the first byte picks the route and the rest is the body, so a one-byte
    // input decodes an empty body.
    const char* route = (data[0] & 1) ? "r.all" : "r.none";
    tilehost::host::ByteView body(data + 1, size - 1);
    std::optional<rapidjson::Document> decoded;
    try {
        decoded = codec.decoder.decode(route, body);
    } catch (const tilehost::Error&) {
        return 0;
    }
    if (!decoded || !decoded->IsObject()) std::abort();
    std::optional<tilehost::host::Bytes> again;
    try {
        again = codec.encoder.encode(route, *decoded);
    } catch (const tilehost::Error&) {
        return 0; // e.g. a decoded NaN or a message nested to the limit
    }
    if (!again) return 0; // a nested required field was absent on the wire
    // Outside any try on purpose: bytes the encoder produced have to decode, so an Error here
    // escapes and counts as a failure.
    auto redecoded = codec.decoder.decode(route, *again);
    // Only the first result is stripped, and only after encoding it. An empty list in the second
    // result would still show up as a difference.
    DropEmptyLists(*decoded);
    if (!redecoded || Text(*redecoded) != Text(*decoded)) std::abort();
    return 0;
}
