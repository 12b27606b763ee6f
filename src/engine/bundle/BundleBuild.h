#pragma once
// Building a game's bundles from a build file (`tilehost bundle build BUNDLES.json OUT_DIR`):
//
//   {"root": "Resources",
//    "bundles": [{"name": "ui/lobby", "assets": ["UI/Lobby.json", "UI/bg.png"],
//                 "dependencies": ["ui/common"]},
//                {"name": "ui/common", "assets": [{"path": "UI/icons.png", "kind": "Sprite"}]}]}
//
// "root" (default: the build file's folder) is where asset paths start; an asset's name is its
// path without the last extension ("UI/Lobby"), as packaged resources are named. The kind comes
// from the extension (images: Texture, sounds: AudioClip, fonts: Font; .json by its content:
// "object" Template, "shader" Material, "states" AnimatorController, "curves" or "events"
// AnimationClip; anything else Text) unless given. A sprite takes the sheet "<name>.json" beside
// its image when there is one. Every asset is decoded while building, so a broken one fails the
// build. Bundles are written to OUT_DIR/<lower-cased name>, plus the manifest bundle "res"
// listing every bundle with its direct dependencies (a cycle fails the build).
#include <filesystem>
#include <string>
#include <vector>

namespace tilehost::engine {

struct BuiltBundle {
    std::string name;           // lower-cased
    std::filesystem::path file; // where it was written
    std::size_t assetCount = 0;
};

// Throws tilehost::Error naming the build file, the bundle and the asset at fault.
std::vector<BuiltBundle> BuildBundles(const std::filesystem::path& buildFile,
                                      const std::filesystem::path& outDir);

// The name of the manifest bundle and of its one asset.
inline constexpr const char* kManifestBundle = "res";

} // namespace tilehost::engine
