// The asset side of the resource manager, with bundles built by the bundle builder in each test.
#include "engine/assets/BundleManifest.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleBuild.h"
#include "engine/core/Files.h"
#include "engine/scene/Transform.h"
#include "engine/ui/graphics/Image.h"
#include "host/HostFixture.h"
#include "host/net/NetManagerCSResp.h"

using namespace tilehost;
using host::ResManager;
using host::ResType;
using ::testing::ElementsAre;

namespace {

// Reads from the source tree, so the tests use the same sample files as the engine's asset tests.
std::vector<std::uint8_t> Fixture(const std::string& file)
{
    return engine::ReadFileBytes(std::string(TILEHOST_SOURCE_DIR) + "/tests/engine/assets/fixtures/" + file);
}

// Each test starts with asset sources in the game folder but no bundles. Build turns them into
// bundles and returns the manager; a test that skips it sees a manager without a manifest.
class ResManagerAssets : public test::HostFixture {
  protected:
    // The base class has already made the engine at this point, which Write needs to find the game
    // folder.
    ResManagerAssets()
    {
        // A static that one test switches off, so it is set again for each test: unused assets are
        // then released within the call, not over later frames.
        ResManager::UnloadDirectly = true;
        Write("Art/UI/Login.json", R"({"object": {"name": "Login", "children": [{"name": "Title"}]}})");
        Write("Art/UI/Main.json", R"({"object": {"name": "Main"}})");
        Write("Art/UI/Shop.json", R"({"object": {"name": "Shop"}})");
        Write("Art/UI/icon.png", Fixture("pixels4x4.png"));
        Write("Art/UI/bg.png", Fixture("sheet16x8.png"));
        Write("Art/UI/tiles.png", Fixture("sheet16x8.png"));
        // Cuts the 16x8 sheet into two 8x8 halves: "11" starts at x 0 and "back" at x 8. Their
        // order matters, because the bundle name alone gives the first sprite.
        Write("Art/UI/tiles.json", R"({"sprites": [{"name": "11", "rect": [0, 0, 8, 8]},
                                                 {"name": "back", "rect": [8, 0, 8, 8], "border": [2, 2, 2, 2]}]})");
        // The sprite is named by its bundle path followed by its own name, and the bundle list
        // must name ui/tiles as a dependency of this template.
        Write("Art/UI/Tile.json", R"({"object": {"name": "Tile", "components": [
            {"type": "UI.Image", "fields": {"sprite": {"asset": "UI/tiles/back", "kind": "Sprite"}}}]}})");
        Write("Art/Common/font.txt", "common");
        Write("Art/Common/sound.wav", Fixture("tone.wav"));
        // Bundle names are written in mixed case here, while dependencies and the manager's list
        // use lower case. UI/icon and UI/tiles are marked as sprites, which is why asking them for
        // a texture gives null.
        Write("Art/bundles.json", R"({"bundles": [
            {"name": "UI/Login", "assets": ["UI/Login.json", "UI/bg.png"], "dependencies": ["common"]},
            {"name": "UI/Main", "assets": ["UI/Main.json"], "dependencies": ["common"]},
            {"name": "UI/Shop", "assets": ["UI/Shop.json"], "dependencies": ["common", "ui/main"]},
            {"name": "UI/icon", "assets": [{"path": "UI/icon.png", "kind": "Sprite"}]},
            {"name": "UI/tiles", "assets": [{"path": "UI/tiles.png", "kind": "Sprite"}]},
            {"name": "UI/Tile", "assets": ["UI/Tile.json"], "dependencies": ["ui/tiles"]},
            {"name": "common", "assets": ["Common/font.txt", "Common/sound.wav"]},
            {"name": "empty", "assets": []}]})");
    }

    std::filesystem::path Game() const { return engine->Settings().gameDir; }
    void Write(const std::string& relative, const std::string& text)
    {
        // The vector selects the byte overload below, so this call does not come back to itself.
        Write(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes)
    {
        const auto path = Game() / relative;
        // Tests write into folders that do not exist yet, and opening an output stream would not
        // create them.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Builds the bundles into the packaged streaming assets (or the update folder) and makes the manager.
    ResManager& Build(bool update = false)
    {
        const auto out = update
                             ? std::filesystem::path(engine->GetStorage()->PersistentDataPath()) / "upd/res"
                             : Game() / "StreamingAssets/res";
        // The bundles are built before the manager is asked for, so one created by the next line
        // finds a manifest to read.
        engine::BuildBundles(Game() / "Art/bundles.json", out);
        return *ResManager::GetInstance();
    }
};

} // namespace

TEST_F(ResManagerAssets, ManifestIsReadAndResIsClosedAgain)
{
    ResManager& m = Build();
    ASSERT_TRUE(m.Manifest());
    EXPECT_THAT(m.Manifest()->GetAllDependencies("ui/shop"), ElementsAre("common", "ui/main"));
    // Reading the manifest leaves no bundle in the list, so later checks count only what the test
    // itself opened.
    EXPECT_TRUE(m.GetAllABList().empty());
}

TEST_F(ResManagerAssets, PrefabIsTheTemplateAndGameObjectANewCloneEachTime)
{
    ResManager& m = Build();
    engine::Object* prefab = m.Load(ResType::Prefab, "UI/Login");
    ASSERT_TRUE(dynamic_cast<engine::TemplateAsset*>(prefab));
    // Atlas and Prefab requests both return the stored asset itself, so the pointers are equal;
    // nothing is cloned.
    EXPECT_EQ(m.Load(ResType::Atlas, "UI/Login"), prefab);
    // A load without a type behaves like ResType::GameObject and makes a clone.
    auto* a = dynamic_cast<engine::GameObject*>(m.Load("UI/Login"));
    auto* b = dynamic_cast<engine::GameObject*>(m.Load(ResType::GameObject, "UI/Login"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Name(), "Login");
    EXPECT_EQ(a->GetTransform().Parent(), nullptr);
    // The clone goes straight under the given parent, while the plain load above leaves it at the
    // root.
    engine::GameObject* ui = m.LoadUI("UI/Login", &dov->GetTransform());
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->GetTransform().Parent(), &dov->GetTransform());
    // The mixed-case name opened the bundle together with its dependency.
    EXPECT_THAT(m.GetAllABList(), ElementsAre("common", "ui/login"));
}

TEST_F(ResManagerAssets, TypedLoadsCheckTheKind)
{
    ResManager& m = Build();
    EXPECT_EQ(m.LoadTexture("UI/icon"), nullptr); // the bundle's first asset is a sprite
    engine::Sprite* sprite = m.LoadSprite("UI/icon");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->GetTexture()->Width(), 4);
    // A wrong kind gives null, not an error, for the typed loads of this test.
    EXPECT_EQ(m.LoadSprite("UI/Login"), nullptr);
    EXPECT_EQ(m.LoadUI("UI/icon"), nullptr);
    // Not in the manifest: the packaged resources answer.
    Write("Resources/Art/plain.png", Fixture("pixels4x4.png"));
    // Written after the manager was made, so packaged resources are looked up at the time of the
    // load.
    Write("Resources/Data/hello.txt", "hi there");
    EXPECT_TRUE(m.LoadTexture("Art/plain"));
    EXPECT_EQ(m.LoadText("Data/hello"), "hi there");
    // A missing text throws, so it cannot be mistaken for an empty one.
    EXPECT_THROW(m.LoadText("Data/missing"), Error);
    // The values lie outside ResType on either side. The asset exists, so only the type can cause
    // the error.
    EXPECT_THROW(m.Load(static_cast<ResType>(13), "Data/hello"), Error);
    EXPECT_THROW(m.Load(static_cast<ResType>(-1), "Data/hello"), Error);
}

TEST_F(ResManagerAssets, EverySpriteOfABundledSheetLoadsByBundleAndSpriteName)
{
    ResManager& m = Build();
    engine::Sprite* back = m.LoadSprite("UI/tiles/back");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name(), "back");
    EXPECT_EQ(back->Border().left, 2.0f);
    // The path is accepted in either case, and the bare bundle name gives the same object as its
    // first sprite, "11".
    EXPECT_EQ(m.LoadSprite("ui/tiles/11"), m.LoadSprite("UI/tiles")); // the first sprite
    // Both sprites share one texture, so the sheet is not decoded once per sprite.
    EXPECT_EQ(m.LoadSprite("UI/tiles/11")->GetTexture(), back->GetTexture());
    EXPECT_EQ(m.LoadSprite("UI/tiles/none"), nullptr);
    EXPECT_EQ(m.LoadTexture("UI/tiles/back"), nullptr);
    // The failed lookups for "none" and for a texture must not leave a further bundle in the list.
    EXPECT_THAT(m.GetAllABList(), ElementsAre("ui/tiles"));
    // A template's sprite field names the sprite the same way.
    engine::GameObject* tile = m.LoadUI("UI/Tile");
    ASSERT_TRUE(tile);
    auto* image = tile->GetComponent<engine::Image>();
    ASSERT_TRUE(image && image->GetSprite());
    // The same object, not an equal copy: the template's field and a direct load resolve to one
    // sprite.
    EXPECT_EQ(image->GetSprite().get(), back);
}

TEST_F(ResManagerAssets, BundleCacheByLowerCaseNameAndCopiedList)
{
    ResManager& m = Build();
    engine::AssetBundle* upper = m.LoadAB("UI/Main");
    ASSERT_TRUE(upper);
    EXPECT_EQ(m.LoadAB("ui/main"), upper);
    auto list = m.GetAllABList();
    EXPECT_THAT(list, ElementsAre("ui/main"));
    // Changing the returned list must not reach the manager's own cache.
    list.push_back("changed");
    EXPECT_THAT(m.GetAllABList(), ElementsAre("ui/main"));
    // Loading by list folds the case, so "EMPTY" opens empty, and passes over the unknown name
    // without throwing.
    m.LoadAB(std::vector<std::string>{"common", "EMPTY", "nothing"});
    // The list is ordered by name, not by opening: ui/main was opened first and comes last.
    EXPECT_THAT(m.GetAllABList(), ElementsAre("common", "empty", "ui/main"));
    // A bundle without assets has no first asset: none, not an error.
    EXPECT_EQ(m.LoadFromBundleImmediate("empty"), nullptr);
    // A name that climbs out of the resource folder gives null.
    EXPECT_EQ(m.LoadAB("../outside"), nullptr);
}

TEST_F(ResManagerAssets, UnloadKeepsWhatWasLoadedUnlessAllAreUnloadedWithDestroy)
{
    ResManager& m = Build();
    // A handle can be asked whether its object still exists; a raw pointer would dangle after the
    // unload.
    const engine::Handle<engine::Object> prefab(m.Load(ResType::Prefab, "UI/Main"));
    m.UnLoadAB("UI/Main", true); // always keeps loaded objects
    EXPECT_FALSE(prefab.IsNull());
    EXPECT_TRUE(m.GetAllABList().empty()); // ui/main and its dependency common

    const engine::Handle<engine::Object> again(m.Load(ResType::Prefab, "UI/Main"));
    // The clip comes from the dependency, so the check below also covers objects of a bundle that
    // was opened only on behalf of another.
    const engine::Handle<engine::Object> clip(m.LoadAB("common")->LoadAsset("Common/sound").get());
    EXPECT_FALSE(clip.IsNull());
    // Unlike UnLoadAB, this honours the flag: true destroys the loaded objects together with their
    // bundles.
    m.UnLoadAllAB(true);
    EXPECT_TRUE(again.IsNull());
    EXPECT_TRUE(clip.IsNull());
    EXPECT_TRUE(m.GetAllABList().empty());
}

TEST_F(ResManagerAssets, ClosedDependencyIsOpenedAgainByTheNextLoad)
{
    ResManager& m = Build();
    ASSERT_TRUE(m.Load(ResType::Prefab, "UI/Login")); // opens common and ui/login
    // Closing ui/login also closes common, although common was not named.
    m.UnLoadAB("ui/login", false);
    EXPECT_TRUE(m.GetAllABList().empty());
    // UI/Shop needs common and ui/main, so the closed bundle must be opened anew and not be taken
    // as still there.
    ASSERT_TRUE(m.Load(ResType::Prefab, "UI/Shop")); // common again, ui/main, ui/shop
    EXPECT_THAT(m.GetAllABList(), ElementsAre("common", "ui/main", "ui/shop"));
}

TEST_F(ResManagerAssets, UpdateCopyWinsOverThePackagedOne)
{
    Build();
    // Only the source changes here. The packaged bundle keeps the name "Main" while the update
    // build gets "Updated", so the loaded name tells which copy was read.
    Write("Art/UI/Main.json", R"({"object": {"name": "Updated"}})");
    ResManager& m = Build(/*update=*/true);
    EXPECT_EQ(m.LoadUI("UI/Main")->Name(), "Updated");
    EXPECT_EQ(m.LoadAB("ui/main")->Origin(), engine->GetStorage()->PersistentDataPath() + "/upd/res/ui/main");
}

TEST_F(ResManagerAssets, BrokenBundlesAreNotCachedAndSayWhy)
{
    ResManager& m = Build();
    const auto file = Game() / "StreamingAssets/res/ui/main";
    // The whole file is read first, because opening it with trunc below empties it. Only the first
    // 30 bytes go back, which leaves a bundle cut short.
    const auto bytes = engine::ReadFileBytes(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), 30);
    EXPECT_EQ(m.LoadAB("ui/main"), nullptr);
    // A bundle that failed to open must not stay in the cache, where later loads would take it for
    // an open one.
    EXPECT_TRUE(m.GetAllABList().empty());
    Step();
    EXPECT_TRUE(Logged("[ResManager.LoadAssetBundle]: asset bundle " +
                       engine->GetStorage()->PackagedAssetsPath() + "/res/ui/main: does not open"));
}

TEST_F(ResManagerAssets, NoManifestMeansPackagedResourcesOnly)
{
    Write("Resources/UI/Main.json", R"({"object": {"name": "Packaged"}})");
    // Build is not called, so there is no manifest, and the name UI/Main is answered from the
    // Resources folder.
    ResManager& m = *ResManager::GetInstance();
    EXPECT_FALSE(m.Manifest());
    EXPECT_EQ(m.LoadUI("UI/Main")->Name(), "Packaged");
}

TEST_F(ResManagerAssets, ReleaseOverTwoFramesCollectsTwoFramesLater)
{
    ResManager& m = Build();
    Write("Resources/Data/hello.txt", "hi");
    // The handle only watches the text and does not keep it alive; otherwise the release below
    // could not free it.
    const engine::Handle<engine::Object> text(m.Load(ResType::Text, "Data/hello"));
    m.LoadAB("common");
    ResManager::UnloadDirectly = false;
    // The counter is static and may already have counted collections, so the checks compare with
    // this starting value.
    const auto before = ResManager::GarbageCollections();
    m.UnloadUnusedAssets();
    EXPECT_TRUE(m.GetAllABList().empty()); // the bundles close at once
    EXPECT_FALSE(text.IsNull());
    EXPECT_EQ(ResManager::GarbageCollections(), before);
    Step(); // the release runs
    EXPECT_TRUE(text.IsNull());
    EXPECT_EQ(ResManager::GarbageCollections(), before);
    // The release ran in the first frame, and the collection follows two frames after it, which
    // makes three steps from the call.
    Step(2);
    EXPECT_EQ(ResManager::GarbageCollections(), before + 1);

    ResManager::UnloadDirectly = true;
    // In direct mode the release and the collection both happen inside the call, so the count
    // rises without a step.
    m.UnloadUnusedAssets();
    EXPECT_EQ(ResManager::GarbageCollections(), before + 2);
}

TEST_F(ResManagerAssets, DestroyedManagerClosesItsBundles)
{
    ResManager& m = Build();
    const engine::Handle<engine::Object> bundle(m.LoadAB("common"));
    // Destroying the manager must take its open bundles with it, as the handle to the bundle
    // shows.
    engine->GetWorld().DestroyImmediate(&m);
    EXPECT_TRUE(bundle.IsNull());
}

TEST_F(ResManagerAssets, ResponseBodyDecodesAsTexture)
{
    engine::HttpResponse ok{200, {}, Fixture("pixels4x4.png")};
    host::NetManagerCSResp resp(ok, "http://127.0.0.1/icon.png");
    ASSERT_TRUE(resp.texture());
    EXPECT_EQ(resp.texture()->Width(), 4);
    // The texture is decoded once and kept: asking again gives the same object.
    EXPECT_EQ(resp.texture(), resp.texture());
    host::NetManagerCSResp text(engine::HttpResponse{200, {}, {'h', 'i'}}, "http://127.0.0.1/a.txt");
    EXPECT_EQ(text.texture(), nullptr);
    EXPECT_TRUE(Logged("[NetManagerCSResp.texture]"));
    host::NetManagerCSResp missing(engine::HttpResponse{404, {}, Fixture("pixels4x4.png")},
                                   "http://127.0.0.1/x");
    // The body is a valid image, so the null comes from the 404 status alone.
    EXPECT_EQ(missing.texture(), nullptr);
}

TEST_F(ResManagerAssets, ScriptsLoadAssetsAndBundles)
{
    Build();
    // This path is in no bundle, so LoadText in the script has to fall back to the packaged
    // resources.
    Write("Resources/Data/hello.txt", "from packaged");
    WriteBootstrap();
    // The list has three entries after the first loads: common and ui/login from the template,
    // ui/icon from the sprite. Opening "Common" again adds none, and closing it leaves two. The
    // order of the unloads decides what survives: common is closed with false, so the clip is kept
    // and UnLoadAllAB(true) no longer reaches it, while the sprite's bundle is still open then and
    // the sprite is destroyed.
    Env().Run(R"(
        local M = Host.ResManager.GetInstance()
        local ui = M:LoadUI("UI/Login")
        assert(ui.name == "Login", ui.name)
        assert(M:Load(Host.ResType.Prefab, "UI/Login") == M:Load(Host.ResType.Prefab, "UI/Login"))
        assert(M:LoadTexture("UI/icon") == nil)
        local sprite = M:LoadSprite("UI/icon")
        assert(sprite.texture.width == 4 and sprite.rect.width == 4, "sprite")
        assert(M:LoadText("Data/hello") == "from packaged")
        local list = M:GetAllABList()
        assert(#list == 3 and list[1] == "common", table.concat(list, ","))
        local bundle = M:LoadAB("Common")
        local names = bundle:GetAllAssetNames()
        assert(names[1] == "Common/font" and names[2] == "Common/sound")
        local clip = bundle:LoadAsset("Common/sound")
        assert(clip.channels == 2 and clip.frequency == 8000, "clip")
        M:UnLoadAB({"common"}, false)
        assert(#M:GetAllABList() == 2)
        M:UnLoadAllAB(true)
        assert(not Host.Engine.Object.IsNull(clip) and Host.Engine.Object.IsNull(sprite))
        assert(M:LoadSprite("UI/tiles/back").name == "back", "a sprite of a bundled sheet")
        assert(Host.Engine.Resources.Load("Data/hello", "Text").text == "from packaged")
        local made = Host.Engine.Texture(8, 2)
        assert(made.width == 8 and made.height == 2 and made.filterMode == Host.Engine.FilterMode.Bilinear)
        Host.ResManager.UnloadDirectly = false
        M:UnloadUnusedAssets()
        Host.ResManager.UnloadDirectly = true
    )",
              "=assets");
}

TEST_F(ResManagerAssets, AssetsScriptsHoldSurviveTheReleaseUntilLetGo)
{
    Write("Resources/Art/plain.png", Fixture("pixels4x4.png"));
    WriteBootstrap();
    // The global keep is the only thing holding the texture, so its survival shows that a script's
    // reference counts during the release.
    Env().Run(R"(
        keep = Host.ResManager.GetInstance():LoadTexture("Art/plain")
        Host.ResManager.GetInstance():UnloadUnusedAssets()
        assert(not Host.Engine.Object.IsNull(keep) and keep.width == 4)
    )",
              "=hold");
    const engine::Handle<engine::Object> texture(ResManager::GetInstance()->LoadTexture("Art/plain"));
    // Clearing the global does not free the value at once; Lua lets go of the texture only when
    // its collector runs.
    Env().Run("keep = nil", "=drop");
    // Two calls are needed because the release comes before the collection: in the first, the
    // uncollected script value still holds the texture.
    ResManager::GetInstance()->UnloadUnusedAssets(); // collects the script's value
    ResManager::GetInstance()->UnloadUnusedAssets(); // then nothing holds the texture
    EXPECT_TRUE(texture.IsNull());
}
