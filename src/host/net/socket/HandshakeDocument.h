#pragma once
// The JSON documents of the handshake: the request the client sends, the response it reads.
#include "host/net/socket/HandshakeResponse.h"
#include "host/net/socket/codec/Bytes.h"

#include <rapidjson/document.h>

#include <string>

namespace tilehost::host {

class HandshakeDocument {
  public:
    static constexpr const char* Type = "js-websocket";
    static constexpr const char* Version = "0.0.1";
    static constexpr const char* ErrorText = "Handshake error! Please check your handshake config.";

    // Compact request text; `user` (an object, or null for none) goes under "user".
    static std::string Request(const rapidjson::Value* user = nullptr);
    // Reads a response body. Missing code or sys, or a code other than 200, raises ErrorText;
    // text that is not a JSON object, or parts of the wrong kind, raise their own errors.
    static HandshakeResponse ParseResponse(ByteView body);
};

} // namespace tilehost::host
