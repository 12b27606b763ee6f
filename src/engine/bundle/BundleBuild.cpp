/*
 * Builds bundle files and a manifest bundle from a JSON build file. BuildBundles first reads and
 * checks the whole declaration: ReadAsset loads an asset, settles its entry name, kind and sheet
 * and decodes it once as a test, and BundleManifest::Create gets the dependencies. Writing starts
 * only after all that, so a bad declaration or asset stops the build before a bundle is written.
 * Bundles are written in declared order and the manifest bundle last.
 */
#include "engine/bundle/BundleBuild.h"

#include "engine/assets/BundleManifest.h"
#include "engine/assets/JsonFields.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleWriter.h"
#include "engine/core/Ascii.h"
#include "engine/core/Error.h"
#include "engine/core/Files.h"
#include "engine/scene/ObjectTemplate.h"

#include <set>

namespace fs = std::filesystem;

namespace tilehost::engine {

namespace {

// Tells JSON assets apart by their top-level members. The first match wins, so a document with
// both "object" and "states" is a Template; one that is no object or has none of these members is
// Text.
AssetKind KindOfJson(const std::vector<std::uint8_t>& bytes, const std::string& where)
{
    const rapidjson::Document document =
        ParseJsonDocument(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), where);
    if (!document.IsObject()) return AssetKind::Text;
    if (document.HasMember("object")) return AssetKind::Template;
    if (document.HasMember("shader")) return AssetKind::Material;
    if (document.HasMember("states")) return AssetKind::AnimatorController;
    if (document.HasMember("curves") || document.HasMember("events")) return AssetKind::AnimationClip;
    if (document.HasMember("bundles")) return AssetKind::Manifest;
    return AssetKind::Text;
}

// Goes by the extension and looks into the bytes only for .json. Neither this nor KindOfJson gives
// Sprite, so a sprite has to be declared with its kind in the build file.
AssetKind GuessKind(const fs::path& path, const std::vector<std::uint8_t>& bytes, const std::string& where)
{
    const std::string extension = ToLowerAscii(path.extension().string());
    for (AssetKind kind : {AssetKind::Texture, AssetKind::AudioClip, AssetKind::Font})
        for (std::string_view known : AssetKindExtensions(kind))
            if (extension == "." + std::string(known)) return kind;
    if (extension == ".json") return KindOfJson(bytes, where);
    return AssetKind::Text;
}

// The path of an asset relative to the root, with "/" separators, refused when it leaves it.
std::string RelativeEntry(const fs::path& root, const std::string& path, const std::string& where)
{
    const fs::path relative = fs::path(path).lexically_normal();
    // Normalising first folds inner steps: "a/../b" becomes "b" and passes, while "a/../../b"
    // becomes "../b" and is refused. The empty test has to come first, as an empty path has no
    // first part to look at.
    if (path.empty() || relative.is_absolute() || relative.has_root_path() || *relative.begin() == "..")
        throw Error(where + ": asset path \"" + path + "\" must stay inside " + root.string());
    return relative.generic_string();
}

BundleAsset ReadAsset(const fs::path& root, const rapidjson::Value& item, const std::string& where)
{
    std::string path;
    std::optional<AssetKind> kind;
    if (item.IsString()) {
        path = json::String(item, where);
    } else {
        json::CheckObject(item, where);
        path = json::String(json::Require(item, "path", where), where + " \"path\"");
        if (auto name = json::OptionalString(item, "kind", where)) {
            kind = ParseAssetKind(*name);
            if (!kind) throw Error(where + ": unknown kind \"" + *name + "\"");
        }
    }
    BundleAsset asset;
    asset.entry = RelativeEntry(root, path, where);
    const std::string what = where + " \"" + path + "\"";
    asset.bytes = ReadFileBytes(root / asset.entry);
    asset.kind = kind ? *kind : GuessKind(asset.entry, asset.bytes, what);
    const fs::path entry(asset.entry);
    // "UI/tiles.png" gets the name "UI/tiles". Files in one folder that differ only in extension
    // therefore share a name, which BuildBundles refuses within a bundle.
    asset.name = (entry.parent_path() / entry.stem()).generic_string();
    if (asset.kind == AssetKind::Sprite) {
        fs::path sheet = entry;
        sheet.replace_extension(".json");
        std::error_code error;
        // A sheet is a file of the same name ending in .json beside the sprite. It is optional,
        // and with the error_code form a missing file is just false.
        if (fs::is_regular_file(root / sheet, error)) {
            asset.sheetEntry = sheet.generic_string();
            asset.sheetBytes = ReadFileBytes(root / sheet);
        }
    }
    try {
        std::optional<std::string_view> sheet;
        if (!asset.sheetEntry.empty())
            sheet = std::string_view(reinterpret_cast<const char*>(asset.sheetBytes.data()),
                                     asset.sheetBytes.size());
        // The result is thrown away: decoding here makes a broken asset fail the build instead of
        // a later load.
        DecodeAsset(asset.kind, asset.name, asset.bytes, sheet);
    } catch (const Error& error) {
        throw Error(what + " does not decode as " + std::string(AssetKindName(asset.kind)) + ": " +
                    error.what());
    }
    return asset;
}

fs::path BundleFile(const fs::path& outDir, const std::string& name, const std::string& where)
{
    if (!IsPlainEntryName(name))
        throw Error(where + ": bundle name \"" + name + "\" is not a plain relative name");
    return outDir / name;
}

} // namespace

std::vector<BuiltBundle> BuildBundles(const fs::path& buildFile, const fs::path& outDir)
{
    const std::string where = "bundle build file " + buildFile.string();
    const rapidjson::Document declared = ParseJsonDocument(ReadFileText(buildFile), where);
    json::CheckObject(declared, where);
    // Relative to the build file's folder; without a "root" it is that folder, and an absolute one
    // replaces it.
    const fs::path root =
        buildFile.parent_path() / json::OptionalString(declared, "root", where).value_or("");

    struct Pending {
        std::string name;
        std::vector<BundleAsset> assets;
    };
    std::vector<Pending> bundles;
    std::vector<BundleManifest::Entry> entries;
    std::set<std::string> names;
    for (const auto& item : json::Array(json::Require(declared, "bundles", where), where + " \"bundles\"")) {
        const std::string what = where + ": bundle #" + std::to_string(bundles.size());
        json::CheckObject(item, what);
        Pending bundle;
        // Lowered before the duplicate test, so "UI" and "ui" count as the same bundle.
        bundle.name = ToLowerAscii(json::String(json::Require(item, "name", what), what + " \"name\""));
        const std::string in = where + ": bundle \"" + bundle.name + "\"";
        // Called only for its check of the name; the path is worked out again when writing.
        BundleFile(outDir, bundle.name, in);
        if (bundle.name == kManifestBundle) throw Error(in + ": the name \"res\" is kept for the manifest");
        if (!names.insert(bundle.name).second) throw Error(in + " is listed twice");
        std::set<std::string> assetNames;
        for (const auto& asset : json::Array(json::Require(item, "assets", in), in + " \"assets\"")) {
            bundle.assets.push_back(
                ReadAsset(root, asset, in + " asset #" + std::to_string(bundle.assets.size())));
            if (!assetNames.insert(bundle.assets.back().name).second)
                throw Error(in + ": asset \"" + bundle.assets.back().name + "\" is listed twice");
        }
        BundleManifest::Entry entry{bundle.name, {}};
        if (const rapidjson::Value* dependencies = json::Find(item, "dependencies"))
            for (const auto& dependency : json::Array(*dependencies, in + " \"dependencies\""))
                entry.dependencies.push_back(json::String(dependency, in + " dependency"));
        entries.push_back(std::move(entry));
        bundles.push_back(std::move(bundle));
    }
    // A bundle name that is a folder of another ("ui" and "ui/login") cannot be a file too.
    names.insert(kManifestBundle);
    // In "ui/login" the character after "ui" is a slash, so the pair is refused; in "uikit" it is
    // "k" and both stay. The length test keeps that index inside b. The manifest's name is in the
    // set too, so no bundle can lie under it.
    for (const auto& a : names)
        for (const auto& b : names)
            if (b.size() > a.size() && b.starts_with(a) && b[a.size()] == '/')
                throw Error(where + ": bundle \"" + a + "\" would be a folder of bundle \"" + b + "\"");

    const auto manifest = BundleManifest::Create(kManifestBundle, entries); // refuses cycles
    std::vector<BuiltBundle> built;
    for (const auto& bundle : bundles) {
        const fs::path file = BundleFile(outDir, bundle.name, where);
        fs::create_directories(file.parent_path());
        WriteBundle(file, bundle.name, bundle.assets);
        built.push_back({bundle.name, file, bundle.assets.size()});
    }
    const std::string text = manifest->ToJson();
    BundleAsset asset{"manifest", AssetKind::Manifest, "manifest.json", {text.begin(), text.end()}, {}, {}};
    // With no bundles declared the loop above made no folder, so outDir is made here.
    fs::create_directories(outDir);
    WriteBundle(outDir / kManifestBundle, kManifestBundle, {asset});
    built.push_back({kManifestBundle, outDir / kManifestBundle, 1});
    return built;
}

} // namespace tilehost::engine
