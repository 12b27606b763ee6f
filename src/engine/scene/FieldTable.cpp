/*
 * Converts fixed-length float lists to and from JSON, lists the objects a reference may stand for,
 * and stores a component's named fields. The codecs in the header call the free functions, and the
 * templated Add overloads wrap those codecs in closures that end up in the one Add defined here.
 * Lookup is a linear scan by name.
 */
#include "engine/scene/FieldTable.h"

#include "engine/scene/GameObject.h"

#include <algorithm>

namespace tilehost::engine {

void ReadFloats(const rapidjson::Value& v, float* out, int n)
{
    if (!v.IsArray() || v.Size() != static_cast<rapidjson::SizeType>(n))
        throw Error("expected a list of " + std::to_string(n) + " numbers");
    // A wrong item throws midway, with the items before it already written to `out`.
    for (int i = 0; i < n; ++i) {
        const auto& item = v[static_cast<rapidjson::SizeType>(i)];
        if (!item.IsNumber()) throw Error("expected a list of " + std::to_string(n) + " numbers");
        out[i] = static_cast<float>(item.GetDouble());
    }
}

rapidjson::Value WriteFloats(const float* values, int n, FieldWriter& w)
{
    rapidjson::Value list(rapidjson::kArrayType);
    for (int i = 0; i < n; ++i)
        list.PushBack(rapidjson::Value(static_cast<double>(values[i])), w.Allocator());
    return list;
}

// The target comes first, so it wins over its siblings when it already has the wanted type. A
// component target appears twice, which does no harm to a caller that takes the first match.
std::vector<Object*> ReferenceCandidates(Object* target)
{
    std::vector<Object*> candidates{target};
    GameObject* object = dynamic_cast<GameObject*>(target);
    if (auto* component = dynamic_cast<Component*>(target)) object = &component->GetGameObject();
    if (object != nullptr) {
        candidates.push_back(object);
        for (Component* c : object->Components())
            candidates.push_back(c);
    }
    return candidates;
}

// A replaced field keeps its position in All(). A new one may reallocate the vector, so pointers
// from Find do not outlive a later Add.
FieldTable& FieldTable::Add(FieldInfo field)
{
    auto it =
        std::find_if(m_fields.begin(), m_fields.end(), [&](const auto& f) { return f.name == field.name; });
    if (it != m_fields.end())
        *it = std::move(field);
    else
        m_fields.push_back(std::move(field));
    return *this;
}

const FieldInfo* FieldTable::Find(std::string_view name) const
{
    for (const auto& f : m_fields)
        if (f.name == name) return &f;
    return nullptr;
}

} // namespace tilehost::engine
