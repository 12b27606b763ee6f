#pragma once
// Compiled protos of one proto table, made on first use and kept for the table's lifetime.
#include "host/net/socket/codec/CompiledProto.h"

#include <rapidjson/document.h>

#include <memory>
#include <string_view>
#include <unordered_map>

namespace tilehost::host {

class ProtoCache {
  public:
    explicit ProtoCache(const rapidjson::Value& table) : m_table(table) {}

    const rapidjson::Value& Table() const { return m_table; }
    // The compiled proto of the table's entry for `route`; null when there is none.
    const CompiledProto* ForRoute(std::string_view route);
    // The compiled form of a message proto inside the table.
    const CompiledProto& Get(const rapidjson::Value& proto);

  private:
    const rapidjson::Value& m_table;
    std::unordered_map<const rapidjson::Value*, std::unique_ptr<CompiledProto>> m_compiled;
};

} // namespace tilehost::host
