// Handshake response bodies, and building a session's message protocol from a good one.
#include "engine/core/Error.h"
#include "host/net/socket/HandshakeDocument.h"
#include "host/net/socket/MessageProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        tilehost::host::HandshakeResponse response =
            tilehost::host::HandshakeDocument::ParseResponse({data, size});
        tilehost::host::MessageProtocol protocol(response.dict, response.serverProtos, response.clientProtos);
    } catch (const tilehost::Error&) {
    }
    return 0;
}
