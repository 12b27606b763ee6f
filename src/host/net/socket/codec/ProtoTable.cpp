/*
 * Looks up members of proto tables by name and turns a message type name into the proto that
 * describes it.
 */
#include "host/net/socket/codec/ProtoTable.h"

#include "engine/core/Error.h"

#include <string>

namespace tilehost::host {

const rapidjson::Value* ProtoTable::Find(const rapidjson::Value& object, std::string_view key)
{
    if (!object.IsObject()) return nullptr;
    // Borrows the key's characters instead of copying them; the explicit length means the view
    // needs no terminator.
    const rapidjson::Value name(
        rapidjson::StringRef(key.data(), static_cast<rapidjson::SizeType>(key.size())));
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::string_view ProtoTable::Text(const rapidjson::Value& object, std::string_view key)
{
    const rapidjson::Value* v = Find(object, key);
    if (!v || !v->IsString()) return {};
    return {v->GetString(), v->GetStringLength()};
}

const rapidjson::Value* ProtoTable::Resolve(std::string_view type, const rapidjson::Value& proto,
                                            const rapidjson::Value& table)
{
    const rapidjson::Value* nested = Find(proto, "__messages");
    if (!nested || !nested->IsObject())
        throw Error("proto has no __messages to resolve type '" + std::string(type) + "'");
    // For type "Item" this tries "Item" in __messages, then "message Item" in the table. An entry
    // that is not an object counts as not found, so a malformed local one falls through to the
    // shared one.
    if (const rapidjson::Value* found = Find(*nested, type); found && found->IsObject()) return found;
    const std::string shared = "message " + std::string(type);
    if (const rapidjson::Value* found = Find(table, shared); found && found->IsObject()) return found;
    return nullptr;
}

} // namespace tilehost::host
