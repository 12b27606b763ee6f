/*
 * Builds bundles from a small game folder, opens them again and checks what they hold, how their
 * assets load and unload, and which errors bad input gives. The fixture writes the game folder and
 * its bundles.json, and Build turns them into one archive per listed bundle plus a manifest bundle
 * named res. Most loading tests build first and then open files under out. The failure tests
 * instead feed hand-made archives to AssetBundle or replace bundles.json before building, and
 * match parts of the error text.
 */
#include "BundleFixture.h"
#include "engine/assets/BundleManifest.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleBuild.h"
#include "engine/core/Error.h"
#include "engine/scene/Handle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using tilehost::Error;
using namespace tilehost::engine;
using namespace tilehost::test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Each test gets its own game folder, written anew by SetUp. Build must run before a test opens
// anything under out, since SetUp writes only the sources.
class BundleTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const auto game = m_dir.Path() / "game";
        WriteFile(game / "Resources/UI/Lobby.json", std::string(R"({"object": {"name": "Lobby"}})"));
        WriteFile(game / "Resources/UI/pixels.png", AssetFixture("pixels4x4.png"));
        WriteFile(game / "Resources/UI/sheet.png", AssetFixture("sheet16x8.png"));
        // Blue is listed first although it lies to the right, at x 8, and red at x 0 comes second.
        // Tests can therefore tell the order of the list from the order of positions in the image.
        WriteFile(
            game / "Resources/UI/sheet.json",
            std::string(
                R"({"sprites": [{"name": "blue", "rect": [8, 0, 8, 8]}, {"name": "red", "rect": [0, 0, 8, 8]}]})"));
        WriteFile(game / "Resources/Sound/tone.wav", AssetFixture("tone.wav"));
        WriteFile(game / "Resources/Data/notes.txt", std::string("hello"));
        // The dependencies form a chain, UI/Lobby to common to base, so a lookup has to follow
        // more than one step. The mixed case of UI/Lobby exercises name folding, and base has no
        // assets to cover the empty bundle. The sheet is asked for as Sprite explicitly, while
        // pixels.png relies on the default kind for its file.
        WriteFile(game / "bundles.json", std::string(R"({"root": "Resources", "bundles": [
            {"name": "UI/Lobby", "assets": ["UI/Lobby.json", "UI/pixels.png", {"path": "UI/sheet.png", "kind": "Sprite"}],
             "dependencies": ["common"]},
            {"name": "common", "assets": ["Sound/tone.wav", "Data/notes.txt"], "dependencies": ["base"]},
            {"name": "base", "assets": []}]})"));
    }

    // The out name is a folder beside game, so a second name gives an independent build to compare
    // with the first.
    std::vector<BuiltBundle> Build(const std::string& out = "out")
    {
        return BuildBundles(m_dir.Path() / "game/bundles.json", m_dir.Path() / out);
    }

    TempDir m_dir;
};

} // namespace

TEST_F(BundleTest, BuildWritesBundlesAndManifestDeterministically)
{
    const auto built = Build();
    // Three bundles come from the build file and the fourth is the manifest, which is reported
    // last.
    ASSERT_EQ(built.size(), 4u);
    EXPECT_EQ(built[0].name, "ui/lobby");
    EXPECT_TRUE(std::filesystem::is_regular_file(m_dir.Path() / "out/ui/lobby"));
    EXPECT_EQ(built.back().name, "res");
    // The same input built into another folder must give the same bytes, so anything that varies
    // between runs, such as a time stamp or an unordered listing, would fail the comparison.
    Build("again");
    for (const char* file : {"ui/lobby", "common", "base", "res"})
        EXPECT_EQ(ReadText(m_dir.Path() / "out" / file), ReadText(m_dir.Path() / "again" / file)) << file;

    const auto res = AssetBundle::OpenFile(m_dir.Path() / "out/res");
    const auto manifest = std::dynamic_pointer_cast<BundleManifest>(res->LoadFirstAsset());
    ASSERT_TRUE(manifest);
    // Dependencies are followed all the way and come before what needs them: ui/lobby names only
    // common, common names base, and the result is base, then common. The lookup ignores case, and
    // an unknown name gives an empty list.
    EXPECT_THAT(manifest->GetAllDependencies("ui/lobby"), ElementsAre("base", "common"));
    EXPECT_THAT(manifest->GetAllDependencies("UI/Lobby"), ElementsAre("base", "common"));
    EXPECT_TRUE(manifest->GetAllDependencies("nothing").empty());
}

TEST_F(BundleTest, OpensFromFileAndBytesAndLoadsInOrder)
{
    Build();
    const auto path = m_dir.Path() / "out/ui/lobby";
    for (const auto& bundle :
         {AssetBundle::OpenFile(path), AssetBundle::OpenBytes(ReadFileBytes(path), "memory")}) {
        // The name comes from the bundle's contents: the copy opened from bytes is labelled memory
        // and still reports ui/lobby.
        EXPECT_EQ(bundle->Name(), "ui/lobby");
        // Asset names drop the file extension but keep their case, unlike the bundle name, and
        // follow the order in the build file.
        EXPECT_THAT(bundle->GetAllAssetNames(), ElementsAre("UI/Lobby", "UI/pixels", "UI/sheet"));
        const auto first = std::dynamic_pointer_cast<TemplateAsset>(bundle->LoadFirstAsset());
        ASSERT_TRUE(first);
        EXPECT_EQ(bundle->LoadAsset("UI/Lobby"), first); // loaded once
        const auto texture = std::dynamic_pointer_cast<Texture>(bundle->LoadAsset("UI/pixels"));
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->GetPixel(1, 2).g, 160);
        // Loading a sheet by its own name gives the first sprite in its list, here blue.
        const auto sprite = std::dynamic_pointer_cast<Sprite>(bundle->LoadAsset("UI/sheet"));
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->Name(), "blue");
        EXPECT_EQ(bundle->LoadAsset("UI/missing"), nullptr);
    }
    const auto empty = AssetBundle::OpenFile(m_dir.Path() / "out/base");
    // A bundle without assets opens normally; asking for its first asset gives no value or null
    // instead of an error.
    EXPECT_FALSE(empty->FirstAssetName().has_value());
    EXPECT_EQ(empty->LoadFirstAsset(), nullptr);
}

TEST_F(BundleTest, EverySpriteOfASheetIsAnAssetSharingOneTexture)
{
    Build();
    auto bundle = AssetBundle::OpenFile(m_dir.Path() / "out/ui/lobby");
    // Asked before the sheet's own asset: the sheet is decoded once for both.
    const auto red = std::dynamic_pointer_cast<Sprite>(bundle->LoadAsset("UI/sheet/red"));
    ASSERT_TRUE(red);
    EXPECT_EQ(red->Name(), "red");
    EXPECT_EQ(red->GetRect().x, 0.0f);
    const auto first = bundle->LoadAsset("UI/sheet");
    // The sheet's own name and the path of its first sprite lead to the same object, not to two
    // equal ones.
    EXPECT_EQ(bundle->LoadAsset("UI/sheet/blue"), first);
    EXPECT_EQ(std::dynamic_pointer_cast<Sprite>(first)->GetTexture(), red->GetTexture());
    EXPECT_EQ(bundle->LoadAsset("UI/sheet/red"), red);
    // These cover a sprite the sheet lacks, an empty sprite name, sprite paths below a texture and
    // below a template, and an empty sheet name. Each gives null rather than an exception.
    for (const char* none : {"UI/sheet/green", "UI/sheet/", "UI/pixels/red", "UI/Lobby/red", "/red"})
        EXPECT_EQ(bundle->LoadAsset(none), nullptr) << none;
    EXPECT_EQ(bundle->LoadedAssets().size(), 2u); // the first sprite once, and red
    const auto sheet = bundle->LoadSheetSprites("UI/sheet");
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_EQ(sheet[0], first);
    EXPECT_EQ(sheet[1], red);
    EXPECT_TRUE(bundle->LoadSheetSprites("UI/pixels").empty()); // a texture, not a sprite

    // red still holds a shared pointer here, so the handle turning null shows that Unload
    // destroyed the object, not that its memory was released.
    const Handle<Asset> handle(red.get());
    bundle->Unload(true);
    EXPECT_TRUE(handle.IsNull()); // destroyed with the bundle's own assets
    EXPECT_EQ(bundle->LoadAsset("UI/sheet/red"), nullptr);
}

TEST_F(BundleTest, UnloadKeepsOrDestroysLoadedAssets)
{
    Build();
    // Both modes share one body: with false the loaded asset outlives the bundle, and with true
    // its handle becomes null. The bundle's own handle is null in both modes, and later loads
    // return null.
    for (bool destroy : {false, true}) {
        auto bundle = AssetBundle::OpenFile(m_dir.Path() / "out/common");
        const auto text = std::dynamic_pointer_cast<TextAsset>(bundle->LoadAsset("Data/notes"));
        ASSERT_TRUE(text);
        const Handle<TextAsset> handle(text.get());
        const Handle<AssetBundle> bundleHandle(bundle.get());
        bundle->Unload(destroy);
        EXPECT_EQ(handle.IsNull(), destroy);
        EXPECT_EQ(text->Text(), "hello"); // the memory stays with its owner either way
        EXPECT_TRUE(bundleHandle.IsNull());
        EXPECT_EQ(bundle->LoadAsset("Data/notes"), nullptr);
    }
}

TEST_F(BundleTest, BadBundlesFailToOpenNamingFileAndFault)
{
    Build();
    const std::string good = ReadText(m_dir.Path() / "out/ui/lobby");
    const auto pngBytes = AssetFixture("pixels4x4.png");
    const std::string png(pngBytes.begin(), pngBytes.end());
    // Wraps a list of asset records in a minimal index. For example, index("") yields {"name":
    // "x", "assets": []}, which is valid, so a case using it fails for its other fault.
    auto index = [](const std::string& assets) { return R"({"name": "x", "assets": [)" + assets + "]}"; };
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // Each case holds a label, the raw archive entries in order and a piece of the expected
    // message. The label also becomes the file name.
    const std::vector<std::tuple<const char*, Entries, const char*>> cases = {
        {"no index", {{"a.png", png}}, "first entry must be bundle.json"},
        {"index not first", {{"a.png", png}, {"bundle.json", index("")}}, "first entry must be bundle.json"},
        {"index not json", {{"bundle.json", "{"}}, "invalid JSON"},
        {"missing entry",
         {{"bundle.json", index(R"({"name": "a", "kind": "Texture", "entry": "a.png"})")}},
         "missing"},
        {"wrong kind",
         {{"bundle.json", index(R"({"name": "a", "kind": "Texture", "entry": "a.txt"})")}, {"a.txt", "hi"}},
         "listed as Texture"},
        {"unknown kind",
         {{"bundle.json", index(R"({"name": "a", "kind": "Mesh", "entry": "a.png"})")}, {"a.png", png}},
         "unknown kind"},
        {"duplicate",
         {{"bundle.json", index(R"({"name": "a", "kind": "Text", "entry": "a.png"},
                                                {"name": "a", "kind": "Text", "entry": "a.png"})")},
          {"a.png", png}},
         "listed twice"},
        {"escaping",
         {{"bundle.json", index(R"({"name": "a", "kind": "Text", "entry": "../a.png"})")}, {"../a.png", png}},
         "not a plain name"},
        {"absolute",
         {{"bundle.json", index(R"({"name": "a", "kind": "Text", "entry": "/a.png"})")}, {"/a.png", png}},
         "not a plain name"},
    };
    for (const auto& [label, entries, expected] : cases) {
        const auto file = m_dir.Path() / (std::string(label) + ".bundle");
        WriteRawZip(file, entries);
        try {
            AssetBundle::OpenFile(file);
            // Reached only when opening did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << label << " opened";
        } catch (const Error& error) {
            EXPECT_THAT(error.what(), HasSubstr(file.string())) << label;
            EXPECT_THAT(error.what(), HasSubstr(expected)) << label;
        }
    }
    // Damaged archives: cut short, and a flipped byte inside the compressed index.
    std::string flipped = good;
    // XOR with a mask that is not zero changes the byte whatever it held, so the damage cannot
    // cancel out.
    flipped[40] = static_cast<char>(flipped[40] ^ 0x55);
    for (const auto& [label, bytes] : {std::pair{"truncated", good.substr(0, good.size() / 2)},
                                       std::pair{"corrupt", flipped}, std::pair{"empty", std::string()}}) {
        try {
            // Bytes have no path, so the label passed here is what the error must name, as in
            // "asset bundle truncated".
            AssetBundle::OpenBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), label);
            ADD_FAILURE() << label << " opened";
        } catch (const Error& error) {
            EXPECT_THAT(error.what(), HasSubstr(std::string("asset bundle ") + label)) << label;
        }
    }
}

TEST_F(BundleTest, BadBuildFilesAreRefused)
{
    const auto buildFile = m_dir.Path() / "game/bundles.json";
    // Each pair is a whole build file and a piece of its error. Names double as output paths, so
    // ui and ui/login would need ui to be both a file and a folder, and res would collide with the
    // manifest. The path ../bundles.json points at a file that exists, so it is refused for
    // leaving the root and not for being absent.
    const std::vector<std::pair<std::string, const char*>> cases = {
        {R"({"bundles": [{"name": "a", "assets": [], "dependencies": ["b"]},
                         {"name": "b", "assets": [], "dependencies": ["a"]}]})",
         "dependency cycle a -> b -> a"},
        {R"({"bundles": [{"name": "a", "assets": [], "dependencies": ["zzz"]}]})", "not listed"},
        {R"({"bundles": [{"name": "res", "assets": []}]})", "kept for the manifest"},
        {R"({"bundles": [{"name": "../up", "assets": []}]})", "not a plain relative name"},
        {R"({"bundles": [{"name": "ui", "assets": []}, {"name": "ui/login", "assets": []}]})",
         "folder of bundle"},
        {R"({"root": "Resources", "bundles": [{"name": "a", "assets": ["../bundles.json"]}]})",
         "must stay inside"},
        {R"({"root": "Resources", "bundles": [{"name": "a", "assets": [{"path": "Data/notes.txt", "kind": "Font"}]}]})",
         "does not decode as Font"},
    };
    for (const auto& [text, expected] : cases) {
        // Replaces the build file from SetUp but leaves Resources in place, so Data/notes.txt is
        // there for the case that asks for it as Font.
        WriteFile(buildFile, text);
        try {
            Build();
            ADD_FAILURE() << text << " built";
        } catch (const Error& error) {
            EXPECT_THAT(error.what(), HasSubstr(expected)) << text;
        }
    }
}
