/*
 * Builds the handshake request, sends it and the later acknowledgement through the owning
 * Protocol, and keeps the callback until Protocol has parsed the server's answer.
 */
#include "host/net/session/HandShakeService.h"

#include "host/net/session/Protocol.h"
#include "host/net/socket/HandshakeDocument.h"

namespace tilehost::host {

void HandShakeService::request(const rapidjson::Value* user, Callback cb)
{
    const std::string text = buildMsg(user);
    protocol.send(PackageType::PKG_HANDSHAKE,
                  ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    // Stored last, so a request that throws leaves the previous callback in place.
    callback = std::move(cb);
}

void HandShakeService::ack()
{
    protocol.send(PackageType::PKG_HANDSHAKE_ACK);
}

void HandShakeService::invokeCallback(const JsonObject& data)
{
    if (callback) callback(data);
}

std::string HandShakeService::buildMsg(const rapidjson::Value* user)
{
    return HandshakeDocument::Request(user);
}

} // namespace tilehost::host
