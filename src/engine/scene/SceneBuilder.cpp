/*
 * Turns JSON descriptions into live objects in two passes. The first creates the objects and
 * components, noting their ids and queueing their field blocks; the second reads the queued
 * blocks, so a reference may name something described later. New roots stay inactive through both
 * passes, and Activate then gives each its own flag. The passes share one Loader's id map, list of
 * made objects and field queue, and an error in either destroys what was made. Clones take the
 * same path, with a side table for what JSON cannot hold.
 */
#include "engine/scene/SceneBuilder.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tilehost::engine {

namespace {

// Object nesting in one file; deeper input is refused rather than recursed into.
constexpr int kMaxDepth = 256;

// The length is passed along so that text with an embedded zero character is kept whole. The value
// must already be known to be a string.
std::string Str(const rapidjson::Value& v)
{
    return std::string(v.GetString(), v.GetStringLength());
}

// Null when the key is missing, which callers treat as "not given". The value must be a JSON
// object, and the pointer stays good only while the document is unchanged.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* key)
{
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Serves a single Prepare call. A null `side` means a file: nesting is limited, names in errors
// are full paths, and "outside" and "live" entries are not honoured. A side table means a clone,
// where the reverse holds.
class Loader final : public FieldReader {
  public:
    Loader(World& world, std::string origin, const CloneSideTable* side)
        : m_world(world), m_origin(std::move(origin)), m_side(side)
    {
    }

    // Accepts one description or an array of them. The JSON must stay alive and unchanged until
    // this returns, because the queued field blocks point into it.
    PreparedObjects Prepare(const rapidjson::Value& objects, Transform* parent)
    {
        std::vector<const rapidjson::Value*> descriptions;
        if (objects.IsArray()) {
            for (const auto& object : objects.GetArray())
                descriptions.push_back(&object);
        } else {
            descriptions.push_back(&objects);
        }
        PreparedObjects prepared;
        try {
            for (const auto* description : descriptions) {
                // Reset for each root, so that a description refused before its name is known is
                // not reported under the previous object's name.
                m_where = "object";
                GameObject& root = Create(*description, parent);
                prepared.roots.emplace_back(root);
                // A missing flag counts as true. CreateOne has already refused a flag that is not
                // a boolean, so GetBool meets its precondition here.
                const auto* flag = Member(*description, "active");
                prepared.active.push_back(flag == nullptr || flag->GetBool());
            }
            // Runs after the last root is created, so a field in the first root may refer to an
            // object in the last.
            for (const auto& pending : m_fields)
                ReadFields(pending);
        } catch (const std::exception& e) {
            // Nothing has woken yet, so this runs no callbacks.
            for (const auto& object : m_made)
                m_world.DestroyImmediate(object.Get());
            // Adds the place reached when the error arose, giving for example "origin: object
            // 'Keep/Door': id 'a' is used twice".
            throw Error(m_origin + ": " + m_where + ": " + e.what());
        }
        return prepared;
    }

    Object* Reference(const rapidjson::Value& value) override
    {
        if (value.IsNull()) return nullptr;
        if (value.IsObject()) {
            if (const auto* ref = Member(value, "ref"); ref && ref->IsString()) {
                auto it = m_ids.find(Str(*ref));
                if (it == m_ids.end())
                    throw Error("no object or component with id '" + Str(*ref) + "' in this file");
                return it->second;
            }
            // An index into the side table, valid from 0 to size - 1. Without a side table this
            // branch is skipped and the value ends in the error below.
            if (const auto* outside = Member(value, "outside"); outside && outside->IsUint() && m_side) {
                if (outside->GetUint() >= m_side->outside.size()) throw Error("bad outside reference");
                return m_side->outside[outside->GetUint()].Get();
            }
        }
        throw Error("expected {\"ref\": \"id\"} or null");
    }

    AssetRef Asset(const rapidjson::Value& value) override
    {
        AssetRef asset;
        if (value.IsNull()) return asset;
        const auto* path = value.IsObject() ? Member(value, "asset") : nullptr;
        if (path == nullptr || !path->IsString()) throw Error("expected {\"asset\": \"path\"} or null");
        asset.path = Str(*path);
        if (const auto* kind = Member(value, "kind"); kind && kind->IsString()) asset.kind = Str(*kind);
        // A clone reuses the value that was already loaded instead of resolving the path again. An
        // index past the table falls through to the resolver; with no resolver the asset keeps its
        // path and kind but has no value.
        if (const auto* live = Member(value, "live");
            live && live->IsUint() && m_side && live->GetUint() < m_side->assets.size()) {
            asset.value = m_side->assets[live->GetUint()];
        } else if (m_world.GetAssetResolver() && !asset.path.empty()) {
            asset.value = m_world.GetAssetResolver()(asset.path, asset.kind);
        }
        return asset;
    }

  private:
    // A field block waiting for the second pass. `fields` points into the source JSON, and `where`
    // is a copy because m_where has moved on by the time the block is read.
    struct PendingFields {
        Handle<Component> component;
        const ComponentClass* type;
        const rapidjson::Value* fields;
        std::string where;
    };

    // Objects and components share one map, so a component may not repeat an object's id.
    // Something without an id is still built but cannot be the target of a "ref".
    void Remember(const rapidjson::Value& description, Object& object)
    {
        const auto* id = Member(description, "id");
        if (id == nullptr) return;
        if (!id->IsString()) throw Error("\"id\" must be a string");
        if (!m_ids.emplace(Str(*id), &object).second) throw Error("id '" + Str(*id) + "' is used twice");
    }

    // Depth first, children in order, without recursion: a clone may be as deep as the
    // hierarchy it copies. Files are held to kMaxDepth.
    GameObject& Create(const rapidjson::Value& description, Transform* parent)
    {
        struct Pending {
            const rapidjson::Value* description;
            Transform* parent;
            int depth;
            std::string parentPath; // in this file: "DOV/Managers", empty for a root
        };
        std::vector<Pending> stack{{&description, parent, 0, {}}};
        GameObject* root = nullptr;
        while (!stack.empty()) {
            // Copied before the pop, which destroys the stack's entry; the pushes below could also
            // move the stack's storage.
            const Pending next = stack.back();
            stack.pop_back();
            // The root has depth 0, so in a file depth 256 still passes and depth 257 is refused.
            // A clone has no limit.
            if (next.depth > kMaxDepth && m_side == nullptr)
                throw Error("objects are nested more than " + std::to_string(kMaxDepth) + " deep");
            std::string path;
            GameObject& object =
                CreateOne(*next.description, next.parent, next.depth == 0, next.parentPath, path);
            // The stack starts with the root alone, so the first object created is the one to
            // return.
            if (root == nullptr) root = &object;
            if (const auto* children = Member(*next.description, "children")) {
                if (!children->IsArray()) throw Error("\"children\" must be a list");
                const auto list = children->GetArray();
                // Pushed last to first because the stack pops the newest entry. For children A and
                // B, B is pushed first, then A; A and its whole subtree are made before B, in file
                // order.
                for (auto it = list.End(); it != list.Begin();) {
                    --it;
                    stack.push_back({&*it, &object.GetTransform(), next.depth + 1, path});
                }
            }
        }
        return *root;
    }

    // One object with its components, without its children; `path` becomes its path in the file.
    GameObject& CreateOne(const rapidjson::Value& d, Transform* parent, bool topLevel,
                          const std::string& parentPath, std::string& path)
    {
        if (!d.IsObject()) throw Error("an object description must be a JSON object");
        const auto* name = Member(d, "name");
        if (name == nullptr || !name->IsString()) throw Error("an object needs a \"name\" string");
        // Clones may be deeper than files are allowed to be; they keep plain names.
        path = parentPath.empty() || m_side != nullptr ? Str(*name) : parentPath + "/" + Str(*name);
        // Set before the checks that follow, so their errors name this object.
        m_where = "object '" + path + "'";
        const auto* plain = Member(d, "transform");
        const auto* rect = Member(d, "rectTransform");
        if (plain && rect) throw Error("an object has either \"transform\" or \"rectTransform\"");
        // Checked before the object exists. The GetBool calls further down, and the one in
        // Prepare, rely on this.
        for (const char* key : {"active", "dontDestroyOnLoad"})
            if (const auto* flag = Member(d, key); flag && !flag->IsBool())
                throw Error(std::string("\"") + key + "\" must be true or false");

        GameObject& object = m_world.CreateGameObject(Str(*name), nullptr, rect != nullptr);
        if (topLevel) object.SetActive(false); // staged: nothing wakes before all fields are read
        if (parent != nullptr) object.GetTransform().SetParent(parent, false);
        // Recorded before the ids, flags and components are handled, so that an error in any of
        // those steps still finds the object in the list to destroy.
        m_made.emplace_back(object);
        Remember(d, object);
        // A child can take its own flag at once, since the inactive root above keeps it from
        // waking. A root's flag is left for Prepare to record and Activate to apply.
        if (!topLevel)
            if (const auto* flag = Member(d, "active")) object.SetActive(flag->GetBool());
        // Takes effect only for an object without a parent; on a child, or on a root built under a
        // given parent, the flag is ignored.
        if (const auto* flag = Member(d, "dontDestroyOnLoad"); flag && flag->GetBool() && parent == nullptr)
            m_world.DontDestroyOnLoad(object);
        // Queued ahead of the object's components, so the transform's fields are read before
        // theirs.
        if (const auto* t = plain ? plain : rect) {
            if (!t->IsObject()) throw Error("the transform must be a JSON object");
            m_fields.push_back(
                {Handle<Component>(&object.GetTransform()), object.GetTransform().Class(), t, m_where});
        }

        if (const auto* components = Member(d, "components")) {
            if (!components->IsArray()) throw Error("\"components\" must be a list");
            // Components that already answer to an entry of this description, so that two entries
            // never share one component.
            std::unordered_set<Component*> claimed;
            for (const auto& c : components->GetArray())
                AddComponent(object, c, claimed);
        }
        return object;
    }

    void AddComponent(GameObject& object, const rapidjson::Value& c, std::unordered_set<Component*>& claimed)
    {
        const std::string where = m_where;
        if (!c.IsObject() || !Member(c, "type") || !Member(c, "type")->IsString())
            throw Error("a component needs a \"type\" string");
        const std::string typeName = Str(*Member(c, "type"));
        const ComponentClass& type = m_world.Registry().Require(typeName);
        if (type.type == typeid(Transform) || type.type == typeid(RectTransform))
            throw Error("transforms are given with \"transform\" or \"rectTransform\", not as components");
        // A companion added for an earlier component stands for the file's own entry of its class.
        Component* component = nullptr;
        // If adding an A also put a B on the object, a later entry for B takes that B instead of
        // adding another. A second entry for B finds it claimed and goes on to add its own.
        for (Component* existing : object.Components())
            if (existing->Class() == &type && !claimed.contains(existing) &&
                existing != &object.GetTransform())
                component = existing;
        if (component == nullptr) component = object.AddComponent(type);
        if (component == nullptr) throw Error("a second " + type.fullName + ", which allows one per object");
        claimed.insert(component);
        Remember(c, *component);
        if (const auto* enabled = Member(c, "enabled")) {
            if (!enabled->IsBool()) throw Error("\"enabled\" must be true or false");
            // On a component that is not a Behaviour the flag is checked for its type but has no
            // effect.
            if (auto* b = dynamic_cast<Behaviour*>(component)) b->SetEnabled(enabled->GetBool());
        }
        if (const auto* fields = Member(c, "fields")) {
            if (!fields->IsObject()) throw Error(type.fullName + ": \"fields\" must be a JSON object");
            m_fields.push_back({Handle<Component>(component), &type, fields, where + " " + type.fullName});
        }
    }

    // Reads one queued block in the order its members appear. A component that has gone since it
    // was queued is passed over.
    void ReadFields(const PendingFields& pending)
    {
        Component* component = pending.component.Get();
        if (component == nullptr || pending.type == nullptr) return;
        for (const auto& member : pending.fields->GetObject()) {
            const std::string name = Str(member.name);
            // Set before the read, so that a value the field refuses is reported as, for example,
            // "object 'Keep' Game.AudioManager field 'volume'".
            m_where = pending.where + " field '" + name + "'";
            const FieldInfo* field = pending.type->fields.Find(name);
            if (field == nullptr) {
                // Only a warning: a name the class does not know leaves the rest of the block to
                // be read.
                LogWarning(m_origin + ": " + pending.where + ": unknown field '" + name + "' ignored");
                continue;
            }
            // The loader passes itself along so that the field's reader can call back into
            // Reference and Asset.
            field->read(*component, member.value, *this);
        }
    }

    World& m_world;
    std::string m_origin;
    const CloneSideTable* m_side;
    // The place being worked on, kept current by both passes and put into the error that Prepare
    // throws.
    std::string m_where;
    std::unordered_map<std::string, Object*> m_ids;
    // Every object made, children included, parents before their children.
    std::vector<Handle<GameObject>> m_made;
    std::vector<PendingFields> m_fields;
};
} // namespace

PreparedObjects SceneBuilder::Prepare(World& world, const rapidjson::Value& objects, Transform* parent,
                                      const std::string& origin)
{
    return Loader(world, origin, nullptr).Prepare(objects, parent);
}

std::vector<GameObject*> SceneBuilder::Activate(const PreparedObjects& prepared)
{
    std::vector<GameObject*> roots;
    for (std::size_t i = 0; i < prepared.roots.size(); ++i) {
        // Activating an earlier root runs callbacks that may destroy a later one. Such a root is
        // skipped, so the result can be shorter than `prepared.roots`.
        if (GameObject* root = prepared.roots[i].Get()) {
            root->SetActive(prepared.active[i]);
            roots.push_back(root);
        }
    }
    return roots;
}

std::vector<GameObject*> SceneBuilder::Build(World& world, const rapidjson::Value& objects, Transform* parent,
                                             const std::string& origin)
{
    return Activate(Prepare(world, objects, parent, origin));
}

GameObject& SceneBuilder::BuildClone(World& world, const rapidjson::Value& object, Transform* parent,
                                     const CloneSideTable& side)
{
    const std::string origin = "clone of '" + Str(object["name"]) + "'";
    // One description gives one root, so an empty result means that root was gone before it could
    // be activated.
    auto roots = Activate(Loader(world, origin, &side).Prepare(object, parent));
    if (roots.empty()) throw Error("a clone was destroyed while it was made");
    return *roots.front();
}

} // namespace tilehost::engine
