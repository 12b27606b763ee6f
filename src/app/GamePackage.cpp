#include "app/GamePackage.h"

#include "app/ChildProcess.h"
#include "app/GameFolder.h"
#include "engine/bundle/BundleBuild.h"
#include "engine/core/Error.h"
#include "engine/frame/Engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tilehost::app {

namespace {

namespace fs = std::filesystem;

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

// A temporary folder, removed with everything in it when this goes.
class StagingFolder {
  public:
    StagingFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tilehost-package.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw Error("cannot make a temporary folder in " + pattern);
        m_path = pattern;
    }
    ~StagingFolder()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const fs::path& Path() const { return m_path; }

  private:
    fs::path m_path;
};

// Runs the asset step on `copy`, a copy of the game folder, and takes the step out of it.
void RunAssetStep(const fs::path& game, const fs::path& copy)
{
    const fs::path script = copy / kAssetStep;
    // The system's Python, with the packages the system installed, else the first on PATH.
    std::error_code ec;
    const std::string python = fs::exists("/usr/bin/python3", ec) ? "/usr/bin/python3" : "python3";
    const int status = RunToEnd({python, "-B", script.string(), copy.string()});
    if (status != 0)
        throw Error("the asset step " + (game / kAssetStep).string() + " failed (" + DescribeStatus(status) +
                    "); nothing was packaged");
    fs::remove(script);
    fs::remove_all(copy / kAssetHelpers);
}

// Everything of the game folder but dot-files and what `skip` names.
void CopyGameFolder(const fs::path& game, const fs::path& to, std::initializer_list<std::string_view> skip)
{
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(game)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") || std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
        fs::copy(entry.path(), to / name, fs::copy_options::recursive);
    }
}

PackageSummary PackageFolder(const fs::path& game, const fs::path& out)
{
    PackageSummary summary;
    CopyGameFolder(game, out, {"Scripts", "Bundles"});
    if (fs::is_directory(game / "Scripts")) {
        const fs::path scripts = out / "Resources" / "LuaScripts";
        fs::create_directories(scripts);
        CopyScripts(game / "Scripts", scripts);
        summary.scripts = EncipherScripts(scripts, /*force=*/false);
    }
    if (fs::is_regular_file(game / "Bundles" / "bundles.json")) {
        const fs::path res = out / "StreamingAssets" / "res";
        fs::create_directories(res);
        summary.bundles = engine::BuildBundles(game / "Bundles" / "bundles.json", res).size();
    }
    return summary;
}

} // namespace

PackageSummary PackageGame(const PackageRequest& request)
{
    engine::EngineSettings settings;
    ReadGameFile(request.game, settings); // a game folder, or a clear error
    const std::string key = request.key.value_or(GameScriptKey(request.game).value_or(""));
    if (fs::is_directory(request.game / "Scripts") && key.empty())
        throw Error((request.game / "game.json").string() +
                    " has no \"scriptKey\" to encipher Scripts/ with");
    const std::string warning = UseScriptKey(key, request.key ? "--script-key" : "game.json");
    if (!warning.empty()) std::fprintf(stderr, "tilehost package: warning: %s\n", warning.c_str());

    std::error_code ec;
    if (!fs::is_regular_file(request.game / kAssetStep, ec)) {
        PrepareOutput(request.game, request.out);
        return PackageFolder(request.game, request.out);
    }
    const StagingFolder stage;
    // The same folder name: a game without "name" keeps it.
    const fs::path copy = stage.Path() / GameFolderName(request.game);
    CopyGameFolder(request.game, copy, {});
    RunAssetStep(request.game, copy);
    PrepareOutput(request.game, request.out); // an earlier package stays when the step fails
    PackageSummary summary = PackageFolder(copy, request.out);
    summary.assetStep = true;
    return summary;
}

bool NeedsPackaging(const fs::path& game)
{
    std::error_code ec;
    return fs::is_regular_file(game / kAssetStep, ec) ||
           (fs::is_regular_file(game / "Bundles" / "bundles.json", ec) &&
            !fs::is_directory(game / "StreamingAssets" / "res", ec));
}

} // namespace tilehost::app
