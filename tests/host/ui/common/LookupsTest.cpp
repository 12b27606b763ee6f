// Lookups below an object from Lua: by path, depth first by name, components by class or Lua
// class name, listeners at a path, removal of all children, and sprites by name in an atlas
// (also cut from a sprite sheet).
#include "UiScriptFixture.h"

#include "engine/bundle/BundleBuild.h"
#include "engine/render/Bitmap.h"

#include <fstream>

namespace tilehost::test {
namespace {

// Gives the tests one small tree of UI objects, held in Lua globals. The name "c" occurs twice at
// different depths, which tells a search by path from a search by depth.
class LookupsTest : public UiScriptFixture {
  protected:
    // The base constructor has already run, so `ui` and `canvas` exist for this script. Only b
    // gets an image, which lets the component lookups fail on a.
    LookupsTest()
    {
        // root ─ a ─ b ─ deep
        //      │   └ c
        //      └ c (a later sibling of a, named like a's child)
        Run(R"(
            X = Host.KSV.GameObjectExt
            root = ui('root', canvas)
            a = ui('a', root) b = ui('b', a) deep = ui('deep', b) ac = ui('c', a)
            c = ui('c', root)
            b:AddComponent('UI.Image')
        )");
    }
};

TEST_F(LookupsTest, ObjectsAreFoundByPathAndDepthFirstByName)
{
    // A path is followed one level per segment, so 'b' alone is not found from root although 'a/b'
    // is. The InChild forms search the whole subtree for a name. An empty path or the object's own
    // name gives the object itself, and a missing object or component gives nil. Eval passes
    // results through tostring, hence the expected words "true" and "nil".
    const std::pair<const char*, const char*> cases[] = {
        {"X.FindGO(root, '') == root", "true"},
        {"X.FindGO(root, 'root') == root", "true"},
        {"X.FindGO(root, 'a/b/deep') == deep", "true"},
        {"X.FindGO(root, 'b')", "nil"},
        {"X.FindGO(nil, 'a')", "nil"},
        {"X.FindGOInChild(root, '') == root", "true"},
        {"X.FindGOInChild(root, 'deep') == deep", "true"},
        {"X.FindGOInChild(root, 'c') == ac", "true"}, // a's subtree before a's next sibling
        {"X.FindGOInChild(root, 'none')", "nil"},
        {"X.FindComp(root, 'a/b', 'UI.Image') == b:GetComponent('UI.Image')", "true"},
        {"X.FindComp(root, 'a', 'UI.Image')", "nil"},
        {"X.FindComp(root, 'gone', 'UI.Image')", "nil"},
        {"X.FindCompInChild(root, 'b', 'Image') ~= nil", "true"},
        {"root:FindGO('a/b/deep') == deep and root:FindGOInChild('c') == ac", "true"},
        {"root:FindComp('a/b', 'UI.Image') == root:GetUIComponent('a/b', 'UI.Image')", "true"},
        {"root:GetUIListener('a/b', 3).m_index", "3"},
        {"Host.KSV.UIExtent.GetUIComponent(root, 'a/b', 'UI.Image') ~= nil", "true"},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(Eval(expression), expected) << expression;
}

TEST_F(LookupsTest, ScriptComponentsAreFoundByTheirLuaClass)
{
    // The script file has to exist before AddComponentLua asks for the class by name.
    WriteScript("Badge", R"(
local Badge = class("Badge", nil, "LuaComponent")
return Badge
)");
    Run("Host.GameObjectLuaCompExt.AddComponentLua(deep, 'Badge')");
    // FindCompInChild takes the name of a Lua class in the same place as that of a built-in
    // component.
    EXPECT_EQ(Eval("X.FindCompInChild(root, 'deep', 'Badge') ~= nil"), "true");
    // The badge is on deep, two levels below a. FindComp looks only at the object the path names,
    // so it gives nil.
    EXPECT_EQ(Eval("X.FindComp(root, 'a', 'Badge')"), "nil");
}

TEST_F(LookupsTest, ListenersAreGotAtAPathOrOnTheObjectItself)
{
    // The first two calls reach the same listener on b. A number sets its index and a string its
    // name, and setting one leaves the other as it was.
    Run(R"(
        U = Host.KSV.UIExtent
        byIndex = U.GetUIListener(root, 'a/b', 4)
        byName = U.GetUIListener(root, 'a/b', 'bee')
        own = U.GetUIListener(root, nil)
    )");
    EXPECT_EQ(Eval("byIndex == byName and byName.m_index == 4 and byName.m_name == 'bee'"), "true");
    // Without a third argument the listener comes back with the index it already had.
    EXPECT_EQ(Eval("U.GetUIListener(root, 'a/b') == byIndex and byIndex.m_index"), "4");
    // A nil path stands for the object itself.
    EXPECT_EQ(Eval("own == Host.KSV.UIEventListener.Get(root)"), "true");
    EXPECT_EQ(Eval("U.GetUIListener(root, 'a', nil) == Host.KSV.UIEventListener.Get(a)"), "true");
    // Unlike FindGO, which gives nil for an unknown path, the listener lookup raises an error that
    // names the path and the starting object.
    EXPECT_THAT(ErrorOfRun("U.GetUIListener(root, 'a/x')"),
                ::testing::HasSubstr("no object \"a/x\" below \"root\""));
}

TEST_F(LookupsTest, DestroyAllChildLeavesNoChildAtOnce)
{
    // The second call shows that a nil object is accepted.
    Run("X.DestroyAllChild(root) X.DestroyAllChild(nil)");
    // The children leave the parent at once, though they are destroyed only later. Code that
    // counts or lays out children in the same frame sees none.
    EXPECT_EQ(Eval("root.transform.childCount"), "0");
    EXPECT_EQ(Eval("E.Object.IsNull(a)"), "false"); // destroyed at the end of the frame
    Frames(1);
    EXPECT_EQ(Eval("X.FindGOInChild(root, 'deep')"), "nil");
}

TEST_F(LookupsTest, AnAtlasGivesSpritesByNameAlsoFromASpriteSheet)
{
    const auto dir = engine->GetResources()->Root() / "ui";
    std::filesystem::create_directories(dir);
    // 32 x 16 pixels hold two sprites of 16 x 16 side by side. The JSON of the same name next to
    // the image describes the cuts.
    engine::WritePng(dir / "icons.png", engine::Bitmap(32, 16, {255, 0, 0, 255}));
    std::ofstream(dir / "icons.json") << R"({"sprites": [
        {"name": "left", "rect": [0, 0, 16, 16]}, {"name": "right", "rect": [16, 0, 16, 16]}]})";
    Run(R"(
        atlas = root:AddComponent('Components.AtlasAsset')
        loaded = atlas:LoadSpriteSheet('ui/icons')
        atlas:AddSprite(atlas:GetSpriteByName('left'))
    )");
    EXPECT_EQ(Eval("loaded"), "2");
    // Two sprites came from the sheet, and AddSprite appended "left" a second time. The list does
    // not drop duplicates.
    EXPECT_EQ(Eval("#atlas.sprites"), "3");
    EXPECT_EQ(Eval("atlas:GetSpriteByName('right').name"), "right");
    // Names are matched with their case.
    EXPECT_EQ(Eval("atlas:GetSpriteByName('Right')"), "nil");
    EXPECT_THAT(ErrorOfRun("atlas:LoadSpriteSheet('ui/none')"), ::testing::HasSubstr("no image \"ui/none\""));
}

TEST_F(LookupsTest, AnAtlasTakesTheSheetOfABundle)
{
    // Only in a bundle: no packaged image of that name.
    const std::filesystem::path game = engine->Settings().gameDir;
    // The sheet is written outside the packaged resources, so the atlas can get it only through
    // the bundle.
    const auto art = game / "Art";
    std::filesystem::create_directories(art / "UI");
    engine::WritePng(art / "UI/tiles.png", engine::Bitmap(32, 16, {0, 0, 255, 255}));
    std::ofstream(art / "UI/tiles.json") << R"({"sprites": [
        {"name": "11", "rect": [0, 0, 16, 16]}, {"name": "back", "rect": [16, 0, 16, 16]}]})";
    std::ofstream(art / "bundles.json")
        << R"({"bundles": [{"name": "UI/tiles", "assets": [{"path": "UI/tiles.png", "kind": "Sprite"}]}]})";
    // The build reads the image and both JSON files, so they must be written before this call.
    // Asset paths in bundles.json are relative to its own folder.
    engine::BuildBundles(art / "bundles.json", game / "StreamingAssets/res");
    Run(R"(
        -- The manager that started the scripts read no manifest: a new one reads the bundles'.
        Host.Engine.Object.DestroyImmediate(Host.ResManager.GetInstance())
        manager = Host.ResManager.GetInstance()
        atlas = root:AddComponent('Components.AtlasAsset')
        loaded = atlas:LoadSpriteSheet('UI/tiles')
    )");
    EXPECT_EQ(Eval("loaded"), "2");
    // Lua counts from 1, so this is the second sprite of the sheet, in the order of the JSON.
    EXPECT_EQ(Eval("atlas.sprites[2].name"), "back");
    // The manager knows a sprite by the sheet's path plus its name. It must be the same object as
    // the atlas's, not a second copy.
    EXPECT_EQ(Eval("atlas:GetSpriteByName('back') == manager:LoadSprite('UI/tiles/back')"), "true");
}

} // namespace
} // namespace tilehost::test
