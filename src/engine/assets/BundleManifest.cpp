/*
 * Builds an immutable table of bundles and answers dependency queries from it. JSON text is first
 * turned into entries, which then take the same path as entries made in code: names are
 * lower-cased, indexed by position and stored, and last the closures are computed. Three members
 * share one numbering, since the index maps a name to the position used in both the bundle list
 * and the closure list. Lookups lower-case their argument and return references into the manifest,
 * or to a shared empty list for an unknown name.
 */
#include "engine/assets/BundleManifest.h"

#include "engine/assets/JsonFields.h"
#include "engine/core/Ascii.h"
#include "engine/core/Error.h"
#include "engine/scene/ObjectTemplate.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <unordered_set>

namespace tilehost::engine {

namespace {
// Has static lifetime because the dependency getters return it by reference.
const std::vector<std::string> kNone;
// Limits how deep the recursive walk in Close may go, so a long dependency chain ends in an error
// instead of exhausting the stack.
constexpr std::size_t kMaxDepth = 1000;
} // namespace

std::shared_ptr<BundleManifest> BundleManifest::Create(std::string name, std::vector<Entry> bundles)
{
    std::shared_ptr<BundleManifest> manifest(new BundleManifest(std::move(name)));
    for (auto& entry : bundles) {
        // Lower-casing comes before the index is filled, so "UI/Login" and "ui/login" collide as
        // duplicates, and dependencies match however they were written.
        entry.name = ToLowerAscii(entry.name);
        for (auto& dependency : entry.dependencies)
            dependency = ToLowerAscii(dependency);
        if (entry.name.empty())
            throw Error("bundle manifest " + manifest->Name() + ": a bundle without a name");
        // The current size is the position the entry gets from the push_back below, so the two
        // steps must stay in this order.
        if (!manifest->m_index.emplace(entry.name, manifest->m_bundles.size()).second)
            throw Error("bundle manifest " + manifest->Name() + ": bundle \"" + entry.name +
                        "\" is listed twice");
        manifest->m_bundles.push_back(std::move(entry));
    }
    // Runs after the last entry is stored, so a bundle may depend on one listed later.
    manifest->Close();
    return manifest;
}

std::shared_ptr<BundleManifest> BundleManifest::Parse(std::string name, std::string_view text)
{
    const std::string where = "bundle manifest " + name;
    const rapidjson::Document document = ParseJsonDocument(text, where);
    json::CheckObject(document, where);
    std::vector<Entry> entries;
    for (const auto& item : json::Array(json::Require(document, "bundles", where), where + " \"bundles\"")) {
        // Counted from 0: the third bundle is reported as #2.
        const std::string what = where + ": bundle #" + std::to_string(entries.size());
        json::CheckObject(item, what);
        Entry entry;
        entry.name = json::String(json::Require(item, "name", what), what + " \"name\"");
        // The key may be left out, which means no dependencies; if present it must be an array of
        // strings.
        if (const rapidjson::Value* dependencies = json::Find(item, "dependencies"))
            for (const auto& dependency : json::Array(*dependencies, what + " \"dependencies\""))
                entry.dependencies.push_back(json::String(dependency, what + " dependency"));
        entries.push_back(std::move(entry));
    }
    return Create(std::move(name), std::move(entries));
}

void BundleManifest::Close()
{
    enum class Mark { None, Visiting, Done };
    std::vector<Mark> marks(m_bundles.size(), Mark::None);
    // Sized in full before the walk, so storing one closure never moves another.
    m_closures.assign(m_bundles.size(), {});
    std::vector<std::size_t> path; // the walk's current chain, for naming a cycle

    // Closure of one bundle: for each direct dependency in order, its closure, then itself,
    // without repeats. The walk recurses once per link of a dependency chain (bounded).
    auto visit = [&](auto&& self, std::size_t index) -> void {
        if (marks[index] == Mark::Done) return;
        // Reaching a bundle that is still being visited means the chain has closed on itself. For
        // a -> b -> c -> b the path holds a, b, c; a is skipped as it only leads to the cycle, and
        // the message reads "b -> c -> b".
        if (marks[index] == Mark::Visiting) {
            std::string cycle;
            bool inCycle = false;
            for (std::size_t step : path) {
                inCycle = inCycle || step == index;
                if (inCycle) cycle += m_bundles[step].name + " -> ";
            }
            throw Error("bundle manifest " + Name() + ": dependency cycle " + cycle + m_bundles[index].name);
        }
        if (path.size() >= kMaxDepth)
            throw Error("bundle manifest " + Name() + ": dependency chain deeper than " +
                        std::to_string(kMaxDepth) + " at \"" + m_bundles[index].name + "\"");
        marks[index] = Mark::Visiting;
        path.push_back(index);
        std::vector<std::string> closure;
        std::unordered_set<std::string> seen;
        auto add = [&](const std::string& bundle) {
            if (seen.insert(bundle).second) closure.push_back(bundle);
        };
        for (const auto& dependency : m_bundles[index].dependencies) {
            auto it = m_index.find(dependency);
            if (it == m_index.end())
                throw Error("bundle manifest " + Name() + ": bundle \"" + m_bundles[index].name +
                            "\" depends on \"" + dependency + "\", which is not listed");
            // The dependency's closure must be finished before it is copied below. If a needs b
            // and c, and both need d, the closure of a grows as d, b, then c, with the second d
            // dropped by add.
            self(self, it->second);
            for (const auto& inner : m_closures[it->second])
                add(inner);
            add(dependency);
        }
        path.pop_back();
        // Later dependants reuse the stored closure, so a shared dependency is walked once. An
        // exception leaves marks and path unfinished, which does no harm because Create then never
        // returns the manifest.
        marks[index] = Mark::Done;
        m_closures[index] = std::move(closure);
    };
    for (std::size_t i = 0; i < m_bundles.size(); ++i)
        visit(visit, i);
}

// Writes the stored, lower-cased names and always includes "dependencies", even when the list is
// empty. Closures are left out, since Parse computes them again through Create.
std::string BundleManifest::ToJson() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("bundles");
    writer.StartArray();
    for (const auto& entry : m_bundles) {
        writer.StartObject();
        writer.Key("name");
        writer.String(entry.name);
        writer.Key("dependencies");
        writer.StartArray();
        for (const auto& dependency : entry.dependencies)
            writer.String(dependency);
        writer.EndArray();
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return {buffer.GetString(), buffer.GetSize()};
}

std::vector<std::string> BundleManifest::GetAllAssetBundles() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_bundles)
        names.push_back(entry.name);
    return names;
}

// The reference points into the manifest, so it must not be used after the manifest is gone.
const std::vector<std::string>& BundleManifest::GetDirectDependencies(std::string_view bundle) const
{
    auto it = m_index.find(ToLowerAscii(bundle));
    return it == m_index.end() ? kNone : m_bundles[it->second].dependencies;
}

const std::vector<std::string>& BundleManifest::GetAllDependencies(std::string_view bundle) const
{
    auto it = m_index.find(ToLowerAscii(bundle));
    return it == m_index.end() ? kNone : m_closures[it->second];
}

bool BundleManifest::Contains(std::string_view bundle) const
{
    return m_index.contains(ToLowerAscii(bundle));
}

} // namespace tilehost::engine
