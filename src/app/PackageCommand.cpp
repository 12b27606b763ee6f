// `tilehost package GAME_DIR OUT_DIR`: a game folder as a shipped game stores it.
#include "app/Command.h"
#include "app/GameFolder.h"
#include "app/ScriptCipher.h"
#include "engine/bundle/BundleBuild.h"
#include "engine/core/Error.h"

#include <cstdio>

namespace tilehost::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = R"(usage: tilehost package GAME_DIR OUT_DIR [--script-key KEY]

Writes the game in GAME_DIR to OUT_DIR the way a shipped game is stored: everything but the
plain scripts, the bundle sources and dot-files is copied, Scripts/ is enciphered with the
game's script key (game.json "scriptKey", or --script-key) into OUT_DIR/Resources/LuaScripts/
(the game's tests, *_test.lua, are left out),
and the bundles Bundles/bundles.json declares are built into OUT_DIR/StreamingAssets/res/
(with the manifest bundle "res", as `tilehost bundle build` does). OUT_DIR is
replaced when it holds an earlier package (a game.json); any other folder that is not empty
is refused. `tilehost run OUT_DIR` then runs the packaged game.
)";

struct PackageArgs {
    fs::path game, out;
    std::optional<std::string> key;
};

PackageArgs ParseArgs(const std::vector<std::string>& args)
{
    PackageArgs parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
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
    if (parsed.out.empty())
        throw Error(std::string("expected a game folder and an output folder\n") + kUsage);
    return parsed;
}

bool Inside(const fs::path& inner, const fs::path& outer)
{
    const fs::path relative = inner.lexically_relative(outer);
    return !relative.empty() && *relative.begin() != "..";
}

// Clears OUT_DIR for a new package, refusing anything that could destroy other files.
void PrepareOutput(const fs::path& game, const fs::path& out)
{
    const fs::path gameFull = fs::weakly_canonical(game), outFull = fs::weakly_canonical(out);
    if (Inside(outFull, gameFull) || Inside(gameFull, outFull))
        throw Error("the output folder " + out.string() +
                    " must lie outside the game folder, and not around it");
    std::error_code ec;
    if (!fs::exists(out, ec)) return;
    if (!fs::is_directory(out, ec)) throw Error(out.string() + " exists and is not a folder");
    if (!fs::is_empty(out, ec) && !fs::exists(out / "game.json", ec))
        throw Error(out.string() +
                    " is not empty and holds no earlier package (no game.json); not replacing it");
    fs::remove_all(out);
}

// The scripts of the game as it ships: its tests are not part of it.
void CopyScripts(const fs::path& from, const fs::path& to)
{
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_directory())
            fs::create_directories(target);
        else if (!IsGameTestFile(entry.path()))
            fs::copy(entry.path(), target, fs::copy_options::overwrite_existing);
    }
}

int PackageMain(const std::vector<std::string>& args)
{
    for (const auto& arg : args)
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    const PackageArgs package = ParseArgs(args);
    engine::EngineSettings settings;
    ReadGameFile(package.game, settings); // a game folder, or a clear error
    const std::string key = package.key.value_or(GameScriptKey(package.game).value_or(""));
    const bool hasScripts = fs::is_directory(package.game / "Scripts");
    if (hasScripts && key.empty())
        throw Error((package.game / "game.json").string() +
                    " has no \"scriptKey\" to encipher Scripts/ with");
    const std::string warning = UseScriptKey(key, package.key ? "--script-key" : "game.json");
    if (!warning.empty()) std::fprintf(stderr, "tilehost package: warning: %s\n", warning.c_str());

    PrepareOutput(package.game, package.out);
    fs::create_directories(package.out);
    for (const auto& entry : fs::directory_iterator(package.game)) {
        const std::string name = entry.path().filename().string();
        if (name == "Scripts" || name == "Bundles" || name.starts_with(".")) continue;
        fs::copy(entry.path(), package.out / name, fs::copy_options::recursive);
    }
    CipherCounts counts;
    if (hasScripts) {
        const fs::path scripts = package.out / "Resources" / "LuaScripts";
        fs::create_directories(scripts);
        CopyScripts(package.game / "Scripts", scripts);
        counts = EncipherScripts(scripts, /*force=*/false);
    }
    std::size_t bundles = 0;
    if (fs::is_regular_file(package.game / "Bundles" / "bundles.json")) {
        const fs::path res = package.out / "StreamingAssets" / "res";
        fs::create_directories(res);
        bundles = engine::BuildBundles(package.game / "Bundles" / "bundles.json", res).size();
    }
    std::printf("packaged %s into %s: %d script files enciphered", package.game.c_str(), package.out.c_str(),
                counts.enciphered);
    if (counts.skipped) std::printf(", %d already enciphered", counts.skipped);
    if (bundles) std::printf(", %zu asset bundles built", bundles);
    std::printf("\n");
    return 0;
}

const Command::Registration kPackage{"package", "package a game folder for shipping (enciphered scripts)",
                                     PackageMain};

} // namespace
} // namespace tilehost::app
