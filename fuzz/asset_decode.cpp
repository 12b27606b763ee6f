// Opens arbitrary bytes as an asset bundle and loads every asset of it, or decodes them as one
// asset kind: the first byte chooses (0: bundle, 1 to 10: the kinds in AssetKind order, 11: a
// sprite sheet over a fixed texture). Every input must give assets or a clean error.
#include "engine/assets/AssetKind.h"
#include "engine/assets/SpriteSheet.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Error.h"

#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tilehost::engine;
    if (size == 0) return 0;
    const unsigned mode = data[0];
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    try {
        if (mode == 0) {
            auto bundle = AssetBundle::OpenBytes({rest.begin(), rest.end()}, "fuzz");
            for (const auto& name : bundle->GetAllAssetNames()) {
                try {
                    bundle->LoadAsset(name);
                } catch (const tilehost::Error&) {
                    // an asset that does not decode: the bundle stays usable
                }
            }
            bundle->Unload(true);
        } else if (mode <= std::size(kAllAssetKinds)) {
            DecodeAsset(kAllAssetKinds[mode - 1], "fuzz", rest);
        } else if (mode == std::size(kAllAssetKinds) + 1) {
            static const auto texture = Texture::Create("fuzz", 64, 32);
            SpriteSheet::Parse({reinterpret_cast<const char*>(rest.data()), rest.size()}, texture, "fuzz");
        }
    } catch (const tilehost::Error&) {
        // input that is no such asset: the expected answer to most inputs
    }
    return 0;
}
