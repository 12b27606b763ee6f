#pragma once
// Kinds of message inside a data package; stored in bits 1 to 3 of the flag byte.
#include <cstdint>

namespace tilehost::host {

enum class MessageType : std::int32_t {
    MSG_REQUEST = 0,
    MSG_NOTIFY = 1,
    MSG_RESPONSE = 2,
    MSG_PUSH = 3,
};

} // namespace tilehost::host
