#pragma once
// Writes one asset bundle file (docs/bundles.md): "bundle.json" first, then each asset's entry
// in order. The same input gives the same bytes: fixed entry times, fixed compression (images
// and compressed sounds stored, everything else deflated at level 6), no extra fields.
#include "engine/assets/AssetKind.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tilehost::engine {

struct BundleAsset {
    std::string name;
    AssetKind kind = AssetKind::Text;
    std::string entry; // archive entry name (a plain relative name)
    std::vector<std::uint8_t> bytes;
    std::string sheetEntry; // sprites: the sheet's entry, empty for none
    std::vector<std::uint8_t> sheetBytes;
};

// Writes the bundle `name` to `file` (through a part file renamed at the end, so a failed write
// leaves no half bundle). Throws tilehost::Error naming the file, or an asset whose entry name is
// not plain or used twice.
void WriteBundle(const std::filesystem::path& file, const std::string& name,
                 const std::vector<BundleAsset>& assets);

// The bundle.json text for those assets.
std::string BundleIndexJson(const std::string& name, const std::vector<BundleAsset>& assets);

} // namespace tilehost::engine
