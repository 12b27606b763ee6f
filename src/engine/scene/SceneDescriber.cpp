// SceneBuilder's other half: live objects described as a template document, the way scene files
// describe them, for cloning.
#include "engine/scene/SceneBuilder.h"

#include "engine/core/Log.h"
#include "engine/scene/AssetRef.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldTable.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"

#include <unordered_map>

namespace tilehost::engine {

namespace {

// Writes a hierarchy as JSON in two steps: Index must run first, to give everything inside an id,
// then Describe. While fields are written, their writers call back into Reference and Asset, which
// fill the side table. The values are allocated from the given document, which must outlive them.
class Describer final : public FieldWriter {
  public:
    Describer(rapidjson::Document& document, CloneSideTable& side) : m_document(document), m_side(side) {}

    // Ids are handed out before any field is written, so a reference to an object later in the
    // walk is still recognised as internal.
    void Index(const GameObject& root)
    {
        root.WalkSubtree([&](const GameObject& object) {
            m_order.push_back(&object);
            m_ids[&object] = Id(object);
            for (Component* c : object.Components())
                m_ids[c] = Id(*c);
            return GameObject::Walk::Descend;
        });
    }

    // The indexed hierarchy, without recursion: each object is described alone, then, from
    // the deepest up, every description is moved into its parent's "children".
    rapidjson::Value Describe()
    {
        std::unordered_map<const GameObject*, std::size_t> position;
        std::vector<rapidjson::Value> described;
        described.reserve(m_order.size());
        for (std::size_t i = 0; i < m_order.size(); ++i) {
            position[m_order[i]] = i;
            described.push_back(DescribeOne(*m_order[i]));
        }
        // Walks the depth-first order backwards, so a description has its own children before it
        // is moved into its parent. For Root, A, A1, B at 0 to 3: B and A1 get empty lists, A
        // takes A1, then Root takes A and B.
        for (std::size_t i = m_order.size(); i-- > 0;) {
            rapidjson::Value children(rapidjson::kArrayType);
            // PushBack moves the child's description out and leaves a null in its slot, so each
            // can be placed only once.
            for (Transform* child : m_order[i]->GetTransform().Children())
                children.PushBack(described[position.at(&child->GetGameObject())], Allocator());
            described[i].AddMember("children", children, Allocator());
        }
        // By now the other descriptions have been moved into their parents, and the first holds
        // the whole tree. With nothing indexed the result is a null value.
        return described.empty() ? rapidjson::Value() : std::move(described.front());
    }

  private:
    rapidjson::Value DescribeOne(const GameObject& object)
    {
        auto& a = Allocator();
        rapidjson::Value d(rapidjson::kObjectType);
        d.AddMember("name", rapidjson::Value(object.Name().c_str(), a), a);
        d.AddMember("id", rapidjson::Value(m_ids[&object].c_str(), a), a);
        // The object's own flag, not whether its ancestors are active as well, so a clone made
        // under another parent does not inherit the old parents' state.
        d.AddMember("active", object.ActiveSelf(), a);
        const Transform& transform = object.GetTransform();
        // The key decides which kind of transform the loader creates.
        const char* transformKey =
            dynamic_cast<const RectTransform*>(&transform) ? "rectTransform" : "transform";
        d.AddMember(rapidjson::StringRef(transformKey), Fields(transform), a);
        rapidjson::Value components(rapidjson::kArrayType);
        for (Component* c : object.Components()) {
            // Already written under its own key; the loader refuses a transform listed as a
            // component.
            if (c == &transform) continue;
            // Without a class there is no type name for the loader to look up, so the component is
            // left out with a warning.
            if (c->Class() == nullptr) {
                LogWarning("'" + object.Name() + "': a component of an unregistered class is not cloned");
                continue;
            }
            rapidjson::Value entry(rapidjson::kObjectType);
            entry.AddMember("type", rapidjson::Value(c->Class()->fullName.c_str(), a), a);
            entry.AddMember("id", rapidjson::Value(m_ids[c].c_str(), a), a);
            if (auto* b = dynamic_cast<const Behaviour*>(c)) entry.AddMember("enabled", b->Enabled(), a);
            entry.AddMember("fields", Fields(*c), a);
            components.PushBack(entry, a);
        }
        d.AddMember("components", components, a);
        return d;
    }

  public:
    // An object inside the hierarchy becomes a "ref", which the loader resolves to the clone's own
    // copy. Any other becomes an "outside" index, so the clone points at the same object as the
    // original.
    rapidjson::Value Reference(const Object* object) override
    {
        if (IsNull(object)) return rapidjson::Value(rapidjson::kNullType);
        // A transform has no id of its own in the description: its object stands for it.
        if (auto* transform = dynamic_cast<const Transform*>(object)) object = &transform->GetGameObject();
        rapidjson::Value v(rapidjson::kObjectType);
        if (auto it = m_ids.find(object); it != m_ids.end()) {
            v.AddMember("ref", rapidjson::Value(it->second.c_str(), Allocator()), Allocator());
        } else {
            // The index is the table's size before the entry is appended: 0 for the first, 1 for
            // the next. An object referred to twice gets two entries.
            v.AddMember("outside", static_cast<unsigned>(m_side.outside.size()), Allocator());
            m_side.outside.emplace_back(const_cast<Object*>(object));
        }
        return v;
    }

    rapidjson::Value Asset(const AssetRef& asset) override
    {
        if (asset.IsEmpty()) return rapidjson::Value(rapidjson::kNullType);
        auto& a = Allocator();
        rapidjson::Value v(rapidjson::kObjectType);
        v.AddMember("asset", rapidjson::Value(asset.path.c_str(), a), a);
        v.AddMember("kind", rapidjson::Value(asset.kind.c_str(), a), a);
        // Only a loaded value gets a "live" index. Without one the loader has just the path and
        // kind, and asks the world's resolver.
        if (asset.value.has_value()) {
            v.AddMember("live", static_cast<unsigned>(m_side.assets.size()), a);
            m_side.assets.push_back(asset.value);
        }
        return v;
    }

    rapidjson::Document::AllocatorType& Allocator() override { return m_document.GetAllocator(); }

  private:
    // Written as text because the loader accepts only string ids.
    static std::string Id(const Object& object) { return std::to_string(object.InstanceId()); }

    // Fields without a writer are left out, so the loader does not set them on the clone.
    rapidjson::Value Fields(const Component& c)
    {
        rapidjson::Value fields(rapidjson::kObjectType);
        if (c.Class() == nullptr) return fields;
        for (const auto& field : c.Class()->fields.All())
            if (field.write)
                fields.AddMember(rapidjson::Value(field.name.c_str(), Allocator()), field.write(c, *this),
                                 Allocator());
        return fields;
    }

    rapidjson::Document& m_document;
    CloneSideTable& m_side;
    std::unordered_map<const Object*, std::string> m_ids;
    std::vector<const GameObject*> m_order; // the indexed objects, depth first
};

} // namespace

rapidjson::Document SceneBuilder::Describe(const GameObject& root, CloneSideTable& side)
{
    rapidjson::Document document(rapidjson::kObjectType);
    Describer describer(document, side);
    describer.Index(root);
    rapidjson::Value object = describer.Describe();
    // Moves the tree into the document whose allocator already holds its contents, so nothing is
    // copied.
    document.AddMember("object", object, document.GetAllocator());
    return document;
}

} // namespace tilehost::engine
