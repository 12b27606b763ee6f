#pragma once
// Lookups shared by the message encoder and decoder: members by name, and the resolution of a
// message type name against a message proto and its proto table.
#include <rapidjson/document.h>

#include <string_view>

namespace tilehost::host {

class ProtoTable {
  public:
    // Deepest nesting of messages accepted both ways; deeper data is refused, not recursed into.
    static constexpr int kMaxNesting = 100;

    // The member `key` of `object`, or null when it is absent or `object` is not an object.
    static const rapidjson::Value* Find(const rapidjson::Value& object, std::string_view key);
    // Text of a string member, empty when absent or not a string.
    static std::string_view Text(const rapidjson::Value& object, std::string_view key);
    // Resolves message type `type` inside `proto`: its `__messages` first, then "message " + type
    // in `table`; null when neither has it. A proto without `__messages` raises an error.
    static const rapidjson::Value* Resolve(std::string_view type, const rapidjson::Value& proto,
                                           const rapidjson::Value& table);
};

} // namespace tilehost::host
