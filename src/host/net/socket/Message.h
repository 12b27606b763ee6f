#pragma once
// One decoded message: its type, route, request id (0 for pushes) and body object.
#include "host/net/socket/MessageType.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <utility>

namespace tilehost::host {

struct Message {
    Message(MessageType type, std::uint32_t id, std::string route, rapidjson::Document data)
        : type(type), route(std::move(route)), id(id), data(std::move(data))
    {
    }

    MessageType type;
    std::string route;
    std::uint32_t id;
    rapidjson::Document data;
};

} // namespace tilehost::host
