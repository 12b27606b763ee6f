// `tilehost bundle build BUNDLES.json OUT_DIR` and `tilehost bundle list FILE`: the asset bundle tool.
#include "app/Command.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleBuild.h"
#include "engine/core/Error.h"

#include <cstdio>

namespace tilehost::app {
namespace {

constexpr const char* kUsage =
    "usage: tilehost bundle build BUNDLES.json OUT_DIR\n"
    "       tilehost bundle list FILE\n"
    "\n"
    "build: writes every bundle the build file declares to OUT_DIR/<name>, plus the manifest\n"
    "bundle OUT_DIR/res; the same input gives the same bytes (docs/bundles.md has the formats).\n"
    "list: prints a bundle's assets in order, one per line: kind, name, entry.\n";

// Each form is matched by its exact argument count as well as its first word, so "list" with two
// files, or no arguments, falls through to the throw at the end.
int BundleMain(const std::vector<std::string>& args)
{
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() == 3 && args[0] == "build") {
        // The build runs once, before the first pass of the loop, so nothing is printed if it
        // throws.
        for (const auto& bundle : engine::BuildBundles(args[1], args[2]))
            std::printf("%s: %zu assets -> %s\n", bundle.name.c_str(), bundle.assetCount,
                        bundle.file.c_str());
        return 0;
    }
    if (args.size() == 2 && args[0] == "list") {
        const auto bundle = engine::AssetBundle::OpenFile(args[1]);
        std::printf("bundle %s: %zu assets\n", bundle->Name().c_str(), bundle->Assets().size());
        // The kind's name is copied into a std::string because %s needs a terminated string; the
        // temporary lives until printf returns.
        for (const auto& asset : bundle->Assets())
            std::printf("%s\t%s\t%s\n", std::string(engine::AssetKindName(asset.kind)).c_str(),
                        asset.name.c_str(), asset.entry.c_str());
        return 0;
    }
    // The usage text travels inside the error, so a wrong call is reported the same way as a
    // failed build or an unreadable bundle.
    throw Error(std::string("expected build BUNDLES.json OUT_DIR or list FILE\n") + kUsage);
}

const Command::Registration kBundle{"bundle", "build a game's asset bundles, or list one", BundleMain};

} // namespace
} // namespace tilehost::app
