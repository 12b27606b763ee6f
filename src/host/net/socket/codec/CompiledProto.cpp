/*
 * Flattens one JSON proto into a field list and a tag table, so that later calls work with indices
 * instead of JSON lookups. The constructor fills both: first a field for each member, then the tag
 * entries, which refer to those fields by index. FieldIndex serves the encoder, which starts from
 * names, and FieldForTag the decoder, which starts from wire tags. Nested protos are left until
 * Nested first asks for them, so a message type that refers to itself does not send the
 * constructor into recursion.
 */
#include "host/net/socket/codec/CompiledProto.h"

#include "host/net/socket/codec/ProtoCache.h"
#include "host/net/socket/codec/ProtoTable.h"

#include <algorithm>
#include <charconv>

namespace tilehost::host {

namespace {

// A missing option (None) and an unrecognised text (Other) stay distinct values, but neither can
// be used: the encoder passes over such fields and the tag table marks them unusable.
FieldOption OptionOf(const rapidjson::Value& field)
{
    if (!ProtoTable::Find(field, "option")) return FieldOption::None;
    const std::string_view option = ProtoTable::Text(field, "option");
    if (option == "required") return FieldOption::Required;
    if (option == "optional") return FieldOption::Optional;
    if (option == "repeated") return FieldOption::Repeated;
    return FieldOption::Other;
}

} // namespace

CompiledProto::CompiledProto(const rapidjson::Value& proto, ProtoCache& cache)
    : m_proto(proto), m_cache(cache)
{
    // No member is skipped, not even `__tags`, so an index into m_fields is also the member's
    // position in the JSON object. The tag checks below rely on that.
    for (auto m = proto.MemberBegin(); m != proto.MemberEnd(); ++m) {
        CompiledField f;
        f.name = {m->name.GetString(), m->name.GetStringLength()};
        if (m->value.IsObject()) {
            f.type = ProtoTable::Text(m->value, "type");
            f.option = OptionOf(m->value);
            if (const rapidjson::Value* tag = ProtoTable::Find(m->value, "tag")) {
                // The wire key is the tag shifted left by three bits, so 536870911 is the largest
                // tag whose key still fits 32 bits.
                const bool valid =
                    tag->IsUint() && tag->GetUint() > 0 && tag->GetUint() <= (0xFFFFFFFFu >> 3);
                f.tagState = valid ? CompiledField::Tag::Valid : CompiledField::Tag::Invalid;
                f.tag = valid ? tag->GetUint() : 0;
            }
        }
        f.kind = Util::kindOf(f.type);
        m_fields.push_back(f);
    }
    m_nested.assign(m_fields.size(), {false, nullptr});

    const rapidjson::Value* tags = ProtoTable::Find(proto, "__tags");
    m_hasTags = tags && tags->IsObject();
    if (!m_hasTags) return;
    for (auto t = tags->MemberBegin(); t != tags->MemberEnd(); ++t) {
        // The wire's tag is looked up by its decimal text, so only canonical text can match.
        const std::string_view key(t->name.GetString(), t->name.GetStringLength());
        std::uint32_t tag = 0;
        auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), tag);
        // "7" and "0" pass. "07" is dropped for its leading zero, "7x" because parsing stops
        // early, and "4294967296" because it overflows.
        if (ec != std::errc() || end != key.data() + key.size() || (key.size() > 1 && key[0] == '0'))
            continue;
        if (std::any_of(m_tags.begin(), m_tags.end(), [&](const TagEntry& e) { return e.tag == tag; }))
            continue; // the first entry wins, as a lookup by name finds it
        // Unusable entries are kept with their reason instead of dropped, so that FieldForTag can
        // say what is wrong with a tag that does arrive.
        TagEntry entry{tag, -1, nullptr, {}};
        if (!t->value.IsString() || t->value.GetStringLength() == 0) {
            entry.error = "is not in __tags";
        } else {
            entry.name = {t->value.GetString(), t->value.GetStringLength()};
            entry.field = FieldIndex(entry.name);
            if (entry.field < 0 || !proto.MemberBegin()[entry.field].value.IsObject())
                entry.error = "is not in the proto";
            else if (m_fields[entry.field].type.empty())
                entry.error = "has no type";
            else if (m_fields[entry.field].option == FieldOption::None ||
                     m_fields[entry.field].option == FieldOption::Other)
                entry.error = "has no known option";
            if (entry.error) entry.field = -1;
        }
        m_tags.push_back(entry);
    }
    // Both lookups need this order: lower_bound searches it, and back() must hold the largest tag.
    std::sort(m_tags.begin(), m_tags.end(),
              [](const TagEntry& a, const TagEntry& b) { return a.tag < b.tag; });
    // Protos number their fields from 1 upwards: small tags get a direct index.
    if (!m_tags.empty() && m_tags.back().tag < kDirectTags) {
        // Tags 1, 2 and 5 give six slots, with -1 in slots 0, 3 and 4. A largest tag of 64 or more
        // leaves m_direct empty, which sends FieldForTag to the binary search.
        m_direct.assign(m_tags.back().tag + 1, -1);
        for (std::size_t i = 0; i < m_tags.size(); ++i)
            m_direct[m_tags[i].tag] = static_cast<int>(i);
    }
}

int CompiledProto::FieldIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name == name) return static_cast<int>(i);
    return -1;
}

int CompiledProto::FieldForTag(std::uint32_t tag, const char*& error, std::string_view& name) const
{
    if (!m_hasTags) {
        error = "has no __tags in its proto";
        return -1;
    }
    const TagEntry* it = nullptr;
    if (!m_direct.empty()) {
        if (tag < m_direct.size() && m_direct[tag] >= 0)
            it = &m_tags[static_cast<std::size_t>(m_direct[tag])];
    } else {
        auto found = std::lower_bound(m_tags.begin(), m_tags.end(), tag,
                                      [](const TagEntry& e, std::uint32_t t) { return e.tag < t; });
        if (found != m_tags.end() && found->tag == tag) it = &*found;
    }
    if (!it) {
        error = "is not in __tags";
        return -1;
    }
    // A usable entry has a null `error`. When no entry was found, `name` stays as the caller set
    // it.
    error = it->error;
    name = it->name;
    return it->field;
}

const CompiledProto* CompiledProto::Nested(int field) const
{
    auto& [resolved, nested] = m_nested[static_cast<std::size_t>(field)];
    // The flag is separate from the pointer so that a type that does not resolve is remembered
    // too. If resolving throws, the flag stays false and the next call tries again.
    if (!resolved) {
        const rapidjson::Value* proto = ProtoTable::Resolve(m_fields[field].type, m_proto, m_cache.Table());
        nested = proto ? &m_cache.Get(*proto) : nullptr;
        resolved = true;
    }
    return nested;
}

} // namespace tilehost::host
