// What a client sends the development server: a byte stream cut into frames (in pieces of the
// sizes the first byte picks), each data frame's body read as a request or notify by code or text
// route, with JSON or proto bodies; every message read is answered through the encoder.
#include "engine/core/Error.h"
#include "host/net/devserver/FrameReader.h"
#include "host/net/devserver/ServerCodec.h"
#include "host/net/socket/PackageProtocol.h"

#include <cstdlib>

namespace {

const char* kDict = R"({"area.req":2,"area.proto":3})";
const char* kClientProtos = R"({
 "area.proto": {"seat":{"option":"required","type":"uInt32","tag":1},
                "cards":{"option":"repeated","type":"Card","tag":2},
                "__messages":{"Card":{"id":{"option":"required","type":"sInt32","tag":1},
                                      "__messages":{},"__tags":{"1":"id"}}},
                "__tags":{"1":"seat","2":"cards"}}
})";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tilehost::host;
    static rapidjson::Document dict, client, empty;
    if (dict.IsNull()) {
        dict.Parse(kDict);
        client.Parse(kClientProtos);
        empty.SetObject();
    }
    if (size == 0) return 0;
    ServerCodec codec(dict, empty, client);
    FrameReader reader;
    const std::size_t piece = 1 + data[0] % 16;
    std::size_t delivered = 0;
    for (std::size_t at = 1; at < size; at += piece) {
        const ByteView chunk(data + at, std::min(piece, size - at));
        for (const Bytes& frame : reader.Feed(chunk)) {
            delivered += frame.size();
            const Package package = PackageProtocol::decode(frame);
            if (package.body.size() + PackageProtocol::HEADER_LENGTH != frame.size()) std::abort();
            if (package.type != PackageType::PKG_DATA) continue;
            try {
                ClientMessage msg = codec.Decode(package.body);
                if (!msg.data.IsObject()) std::abort();
                if (msg.id != 0)
                    codec.EncodeResponse(msg.id, msg.route, msg.data);
                else
                    codec.EncodePush(msg.route, msg.data);
            } catch (const tilehost::Error&) {
            }
        }
    }
    if (delivered + reader.Pending() != size - 1) std::abort();
    return 0;
}
