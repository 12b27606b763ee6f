#pragma once
// The bundle manifest: every bundle of a game with its direct dependencies, and for each the
// closure of all its dependencies, computed once when the manifest is read.
//
//   {"bundles": [{"name": "ui/login", "dependencies": ["ui/common"]},
//                {"name": "ui/common", "dependencies": []}]}
//
// Names are lower-case (the reader lower-cases them). The closure of a bundle lists every bundle
// it needs, directly or not, dependencies before dependants: a depth-first walk over the direct
// dependencies in their listed order, each bundle written after its own dependencies and only
// once; the bundle itself is not in it. A dependency cycle, a dependency on an unlisted bundle
// or a bundle listed twice is refused with an error naming them.
#include "engine/assets/Asset.h"
#include "engine/core/NameHash.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tilehost::engine {

class BundleManifest : public Asset {
  public:
    struct Entry {
        std::string name;
        std::vector<std::string> dependencies; // direct, in listed order
    };

    static std::shared_ptr<BundleManifest> Create(std::string name, std::vector<Entry> bundles);
    static std::shared_ptr<BundleManifest> Parse(std::string name, std::string_view json);
    // The manifest's JSON form, as Parse reads it (keys in a fixed order, so the same bundles
    // give the same bytes).
    std::string ToJson() const;

    // Every bundle name in listed order.
    std::vector<std::string> GetAllAssetBundles() const;
    // The direct and the transitive dependencies of `bundle` (lower-cased here); empty for a
    // bundle the manifest does not list.
    const std::vector<std::string>& GetDirectDependencies(std::string_view bundle) const;
    const std::vector<std::string>& GetAllDependencies(std::string_view bundle) const;
    bool Contains(std::string_view bundle) const;
    // The same for a name known to be lower-case already (no copy is made).
    bool ContainsLower(std::string_view lowerBundle) const
    {
        return m_index.find(lowerBundle) != m_index.end();
    }

  private:
    explicit BundleManifest(std::string name) : Asset(std::move(name)) {}
    void Close(); // computes the closures; throws on a cycle

    std::vector<Entry> m_bundles;
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> m_index;
    std::vector<std::vector<std::string>> m_closures;
};

} // namespace tilehost::engine
