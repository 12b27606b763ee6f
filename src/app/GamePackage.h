#pragma once
// A game folder packaged as a shipped game stores it, with the game's asset step run first: the
// work of `tilehost package`, and of `tilehost run` on a source folder.
#include "app/ScriptCipher.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tilehost::app {

// The asset step of a game folder: a Python script that makes art and sounds into the folder it
// is given; helper modules beside it in art/. Neither is part of the package.
inline constexpr const char* kAssetStep = "assets.py";
inline constexpr const char* kAssetHelpers = "art";

struct PackageRequest {
    std::filesystem::path game, out;
    std::optional<std::string> key; // --script-key, else game.json "scriptKey"
};

struct PackageSummary {
    CipherCounts scripts;
    std::size_t bundles = 0;
    bool assetStep = false; // whether the game's asset step ran
};

// Packages request.game into request.out (replaced when it holds an earlier package). With an
// asset step, the step runs on a copy of the game folder made in a temporary folder and the copy
// is packaged: the game folder itself is never written. Warnings go to stderr.
PackageSummary PackageGame(const PackageRequest& request);

// Whether a game folder must be packaged before it can run as its author expects: it has an
// asset step, or bundle sources (Bundles/bundles.json) and no built bundles (StreamingAssets/res).
bool NeedsPackaging(const std::filesystem::path& game);

} // namespace tilehost::app
