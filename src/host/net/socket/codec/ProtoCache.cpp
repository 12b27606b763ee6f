/*
 * Compiles each proto on first request and returns the same object afterwards, keyed by the JSON
 * value's address.
 */
#include "host/net/socket/codec/ProtoCache.h"

#include "engine/core/Error.h"
#include "host/net/socket/codec/ProtoTable.h"

namespace tilehost::host {

const CompiledProto* ProtoCache::ForRoute(std::string_view route)
{
    const rapidjson::Value* proto = ProtoTable::Find(m_table, route);
    if (!proto) return nullptr;
    if (!proto->IsObject()) throw Error("proto is not a JSON object");
    return &Get(*proto);
}

const CompiledProto& ProtoCache::Get(const rapidjson::Value& proto)
{
    auto& slot = m_compiled[&proto];
    // References into an unordered_map survive rehashing, so the slot stays valid if the
    // constructor adds entries.
    if (!slot) slot = std::make_unique<CompiledProto>(proto, *this);
    return *slot;
}

} // namespace tilehost::host
