// `tilehost package GAME_DIR OUT_DIR`: a game folder as a shipped game stores it.
#include "app/Command.h"
#include "app/GamePackage.h"
#include "engine/core/Error.h"

#include <cstdio>

namespace tilehost::app {
namespace {

constexpr const char* kUsage = R"(usage: tilehost package GAME_DIR OUT_DIR [--script-key KEY]

Writes the game in GAME_DIR to OUT_DIR the way a shipped game is stored: everything but the
plain scripts, the bundle sources and dot-files is copied, Scripts/ is enciphered with the
game's script key (game.json "scriptKey", or --script-key) into OUT_DIR/Resources/LuaScripts/
(the game's tests, *_test.lua, are left out),
and the bundles Bundles/bundles.json declares are built into OUT_DIR/StreamingAssets/res/
(with the manifest bundle "res", as `tilehost bundle build` does). OUT_DIR is
replaced when it holds an earlier package (a game.json); any other folder that is not empty
is refused. `tilehost run OUT_DIR` then runs the packaged game.

A game that makes some of its assets at packaging time has an asset step: GAME_DIR/assets.py
(with helper modules in GAME_DIR/art/). It runs first, as `python3 -B COPY/assets.py COPY` (with
/usr/bin/python3 where there is one), on a
copy of the game folder made in a temporary folder, and writes what it makes into that copy
(art into Bundles/, sounds into Resources/); the copy is then packaged, without the step and
art/. GAME_DIR itself is never written. A step that fails stops the packaging, and an earlier
package in OUT_DIR is kept.
)";

// Plain arguments fill the game folder first and then the output folder, and the key option may
// stand before, between or after them. For demo --script-key K out, the game is demo, the key is K
// and the output is out.
PackageRequest ParseArgs(const std::vector<std::string>& args)
{
    PackageRequest parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The bounds check keeps the step to the value inside the list; a --script-key that comes
        // last fails it and is refused by the next branch. The value is taken as it stands, even
        // when it begins with a dash.
        if (args[i] == "--script-key" && i + 1 < args.size())
            parsed.key = args[++i];
        else if (!args[i].empty() && args[i][0] == '-')
            throw Error("unknown option '" + args[i] + "'\n" + kUsage);
        else if (parsed.game.empty())
            parsed.game = args[i];
        else if (parsed.out.empty())
            parsed.out = args[i];
        else
            throw Error("unexpected argument '" + args[i] + "'\n" + kUsage);
    }
    // The output is only set once the game is, so this one test covers both a missing game and a
    // missing output folder.
    if (parsed.out.empty())
        throw Error(std::string("expected a game folder and an output folder\n") + kUsage);
    return parsed;
}

int PackageMain(const std::vector<std::string>& args)
{
    // Help is looked for before parsing, so it is shown even when the rest of the line would be
    // refused.
    for (const auto& arg : args)
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    const PackageRequest package = ParseArgs(args);
    // Nothing is reported until packaging has returned; an error thrown on the way leaves this
    // function before the success line.
    const PackageSummary summary = PackageGame(package);
    const CipherCounts& counts = summary.scripts;
    std::printf("packaged %s into %s: %d script files enciphered", package.game.c_str(), package.out.c_str(),
                counts.enciphered);
    // The optional parts appear only when they apply: 12 enciphered, none skipped and 2 bundles
    // ends the line with "12 script files enciphered, 2 asset bundles built".
    if (counts.skipped) std::printf(", %d already enciphered", counts.skipped);
    if (summary.bundles) std::printf(", %zu asset bundles built", summary.bundles);
    if (summary.assetStep) std::printf(", after its asset step %s", kAssetStep);
    std::printf("\n");
    return 0;
}

const Command::Registration kPackage{"package", "package a game folder for shipping (enciphered scripts)",
                                     PackageMain};

} // namespace
} // namespace tilehost::app
