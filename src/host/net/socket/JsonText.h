#pragma once
// Compact JSON text of the wire: written with keys in insertion order, read with a nesting limit
// and UTF-8 validation, since the text comes from the peer.
#include "host/net/socket/codec/Bytes.h"

#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace tilehost::host {

class JsonText {
  public:
    static constexpr unsigned kMaxNesting = 100;

    // Compact text; a value that JSON cannot express (NaN, infinity) raises an error.
    static std::string Write(const rapidjson::Value& value);
    // Parses `text`, which must be one JSON object; errors begin with `what`, followed by
    // `name` in quotes when given (built only on failure).
    static rapidjson::Document ParseObject(std::string_view text, std::string_view what,
                                           std::string_view name = {});
    static rapidjson::Document ParseObject(ByteView text, std::string_view what, std::string_view name = {})
    {
        return ParseObject(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), what,
                           name);
    }
};

} // namespace tilehost::host
