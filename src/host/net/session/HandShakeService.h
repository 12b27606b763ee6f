#pragma once
// Sends the session's handshake request and its acknowledgement, and hands the server's user
// object to the connect callback.
#include "host/messaging/IEventEmitter.h"

#include <rapidjson/document.h>

#include <functional>
#include <string>

namespace tilehost::host {

class Protocol;

class HandShakeService {
  public:
    static constexpr const char* Version = "0.0.1";
    static constexpr const char* Type = "js-websocket";
    // Game seconds the server has to answer the handshake request; past them the session ends
    // with NetError.TimeOut. 0: no limit.
    static inline double s_timeoutSeconds = 10;
    using Callback = std::function<void(const JsonObject& user)>;

    explicit HandShakeService(Protocol& owner) : protocol(owner) {}

    // Sends the request with `user` (null: an empty object), then remembers the callback.
    void request(const rapidjson::Value* user, Callback cb);
    void ack();
    void invokeCallback(const JsonObject& data);
    // The request document's compact text.
    static std::string buildMsg(const rapidjson::Value* user);

    Protocol& protocol;
    Callback callback;
};

} // namespace tilehost::host
