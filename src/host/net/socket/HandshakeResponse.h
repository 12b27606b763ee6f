#pragma once
// What a good handshake response gives the session: heartbeat interval, route dictionary,
// proto tables and the user object.
#include <rapidjson/document.h>

namespace tilehost::host {

struct HandshakeResponse {
    int code = 0;
    int heartbeat = 0;                // seconds; below 1 means no heartbeat
    rapidjson::Document dict;         // object, empty when absent
    rapidjson::Document serverProtos; // object, empty when absent
    rapidjson::Document clientProtos; // object, empty when absent
    rapidjson::Document user;         // object, empty when absent
};

} // namespace tilehost::host
