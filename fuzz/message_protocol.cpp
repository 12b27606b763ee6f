// Data-package bodies through a session's message decoder: pushes by code and by text route,
// responses to pending requests, JSON and proto bodies.
#include "engine/core/Error.h"
#include "host/net/socket/MessageProtocol.h"

#include <cstdlib>

namespace {

const char* kDict = R"({"a.b":258,"area.push":1,"area.req":2})";
const char* kServerProtos = R"({
 "area.push": {"seat":{"option":"required","type":"uInt32","tag":1},
               "cards":{"option":"repeated","type":"Card","tag":2},
               "name":{"option":"optional","type":"string","tag":3},
               "__messages":{"Card":{"id":{"option":"required","type":"sInt32","tag":1},
                                     "__messages":{},"__tags":{"1":"id"}}},
               "__tags":{"1":"seat","2":"cards","3":"name"}}
})";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static rapidjson::Document dict, server, empty;
    if (dict.IsNull()) {
        dict.Parse(kDict);
        server.Parse(kServerProtos);
        empty.SetObject();
    }
    tilehost::host::MessageProtocol protocol(dict, server, empty);
    // Pending requests 1, 2 and 300, one of them to a route with a proto.
    protocol.encode("area.push", 1, empty);
    protocol.encode("x.y", 2, empty);
    protocol.encode("a.b", 300, empty);
    const std::size_t pending = protocol.reqMap.size();
    try {
        std::optional<tilehost::host::Message> msg = protocol.decode({data, size});
        if (msg && !msg->data.IsObject()) std::abort();
        if (msg && msg->type == tilehost::host::MessageType::MSG_RESPONSE &&
            protocol.reqMap.size() != pending - 1)
            std::abort();
    } catch (const tilehost::Error&) {
    }
    return 0;
}
