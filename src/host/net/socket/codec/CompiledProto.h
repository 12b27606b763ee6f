#pragma once
// A message proto read once into a form that encoding and decoding can use without looking up
// JSON members by name for every value. It points into the proto table, which must outlive it.
#include "host/net/socket/codec/Util.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace tilehost::host {

class ProtoCache;

enum class FieldOption { None, Required, Optional, Repeated, Other };

struct CompiledField {
    std::string_view name;
    std::string_view type; // empty when the field has none
    FieldOption option = FieldOption::None;
    ValueKind kind = ValueKind::Message;
    enum class Tag { Absent, Valid, Invalid } tagState = Tag::Absent;
    std::uint32_t tag = 0;
};

class CompiledProto {
  public:
    CompiledProto(const rapidjson::Value& proto, ProtoCache& cache);

    // Fields in the proto's own order.
    const std::vector<CompiledField>& Fields() const { return m_fields; }
    // Index of the field named `name`, or -1.
    int FieldIndex(std::string_view name) const;
    // For a tag read from the wire: the field index, or -1 with `error` saying why it is unusable.
    int FieldForTag(std::uint32_t tag, const char*& error, std::string_view& name) const;
    // The compiled nested proto of a message-typed field, or null when its type does not resolve.
    // A proto without `__messages` raises an error.
    const CompiledProto* Nested(int field) const;

  private:
    struct TagEntry {
        std::uint32_t tag;
        int field;         // -1 when unusable
        const char* error; // why, when unusable
        std::string_view name;
    };

    const rapidjson::Value& m_proto;
    ProtoCache& m_cache;
    std::vector<CompiledField> m_fields;
    static constexpr std::uint32_t kDirectTags = 64;
    std::vector<TagEntry> m_tags; // sorted by tag
    std::vector<int> m_direct;    // tag -> index in m_tags (-1: none), when every tag is small
    bool m_hasTags = false;
    mutable std::vector<std::pair<bool, const CompiledProto*>> m_nested; // resolved yet, result
};

} // namespace tilehost::host
