/*
 * Follows scene text from JSON to live objects: loading and replacing scenes, templates, cloning,
 * and the registry that turns type names into component classes. SceneFixture registers the test
 * components and serves scenes from a map in memory, so a test stores text under a name and then
 * calls LoadScene. Holder takes the values a scene sets and remembers what it saw at Awake, which
 * shows whether fields were filled in first. Several tests share the kFirst scene, so a change to
 * it reaches all of them.
 */
#include "engine/scene/Recorder.h"

#include "engine/frame/Engine.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/RectTransform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace tilehost::engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// What the fixture's resolver returns for an asset; it keeps the path so a test can see which one
// was requested.
struct Texture {
    std::string path;
};

// A component with one field of every kind a scene may set.
class Holder : public Behaviour {
  public:
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string text;
    Vector3 offset;
    std::vector<std::string> names;
    Handle<GameObject> target;
    Handle<Holder> peer;
    AssetRef picture;
    int awakeCount = 0; // fields are in place before Awake
    // Starts at a value the scenes here do not use, so a Holder that never woke differs from one
    // that woke with a count of 0.
    int countAtAwake = -1;

  protected:
    void Awake() override
    {
        ++awakeCount;
        countAtAwake = count;
    }
};

// Both classes are empty, because the rules about them are given at registration: one Single per
// object, and a Single wherever NeedsSingle is added.
class Single : public Behaviour {};
class NeedsSingle : public Behaviour {};

void RegisterTestClasses(ComponentRegistry& registry)
{
    // Each Field ties a key in the scene's fields to a member. The scenes below name this class
    // both in full and as plain Holder.
    registry.Register<Holder>("Demo.Holder")
        .Application()
        .Field("count", &Holder::count)
        .Field("speed", &Holder::speed)
        .Field("flag", &Holder::flag)
        .Field("text", &Holder::text)
        .Field("offset", &Holder::offset)
        .Field("names", &Holder::names)
        .Field("target", &Holder::target)
        .Field("peer", &Holder::peer)
        .Field("picture", &Holder::picture);
    registry.Register<Single>("Single").DisallowMultiple();
    registry.Register<NeedsSingle>("NeedsSingle").Requires("Single");
}

class SceneFixture : public ::testing::Test {
  protected:
    SceneFixture()
    {
        RegisterTestClasses(world().Registry());
        // Looks in the map at the time of each load, so a test may add or replace text after the
        // fixture is built.
        world().SetSceneSource([this](const std::string& name) {
            auto it = scenes.find(name);
            if (it == scenes.end()) throw Error("no scene " + name);
            return it->second;
        });
        // Makes a new Texture on each call, so two equal pointers mean a shared asset and not a
        // second lookup. For other kinds it returns an empty value.
        world().SetAssetResolver([](const std::string& path, const std::string& kind) -> std::any {
            if (kind != "Texture") return {};
            return std::make_shared<Texture>(Texture{path});
        });
    }
    World& world() { return engine.GetWorld(); }

    Engine engine;
    std::map<std::string, std::string> scenes;
};

// The references to tile and h2 point forward, to entries further down in the text, so they can
// only be resolved once those exist. Tile is inactive and its Holder disabled, which lets the
// tests reach a component that has not woken.
const char* kFirst = R"({"objects": [
  {"name": "Keep", "dontDestroyOnLoad": true, "children": [{"name": "Managers"}]},
  {"name": "Board", "id": "board", "components": [
     {"type": "Demo.Holder", "id": "h1", "fields": {
        "count": 3, "speed": 1.5, "flag": true, "text": "hi", "offset": [1, 2, 3], "names": ["a", "b"],
        "target": {"ref": "tile"}, "peer": {"ref": "h2"}, "picture": {"asset": "Tiles/bamboo", "kind": "Texture"}}}],
   "children": [
     {"name": "Tile", "id": "tile", "active": false, "transform": {"localPosition": [5, 0, 0]},
      "components": [{"type": "Holder", "id": "h2", "enabled": false}]}]}
]})";

TEST_F(SceneFixture, LoadsObjectsComponentsFieldsAndReferences)
{
    scenes["First"] = kFirst;
    world().LoadScene("First");
    EXPECT_EQ(world().ActiveSceneName(), "First");

    GameObject* board = world().Find("Board");
    ASSERT_NE(board, nullptr);
    auto* h = board->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->count, 3);
    EXPECT_FLOAT_EQ(h->speed, 1.5f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->text, "hi");
    EXPECT_EQ(h->offset, (Vector3{1, 2, 3}));
    EXPECT_THAT(h->names, ElementsAre("a", "b"));
    // The count from the file was already there when Awake ran.
    EXPECT_EQ(h->countAtAwake, 3);
    EXPECT_EQ(h->awakeCount, 1);

    // The tile is inactive: Find skips it unless asked, references still reach it.
    EXPECT_EQ(world().Find("Tile"), nullptr);
    GameObject* tile = world().Find("Board/Tile", true);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(h->target.Get(), tile);
    EXPECT_EQ(h->peer.Get(), tile->GetComponent<Holder>());
    // The reference reaches a component that is disabled and, as its object is inactive, has not
    // had its Awake.
    EXPECT_FALSE(h->peer->Enabled());
    EXPECT_EQ(h->peer->awakeCount, 0);
    EXPECT_EQ(tile->GetTransform().LocalPosition(), (Vector3{5, 0, 0}));
    ASSERT_NE(h->picture.Get<Texture>(), nullptr);
    EXPECT_EQ(h->picture.Get<Texture>()->path, "Tiles/bamboo");
    // A path and a plain name lead to the same object.
    EXPECT_EQ(world().Find("Keep/Managers"), world().Find("Managers"));
}

TEST_F(SceneFixture, LoadReplacesScenesButKeepsSurvivors)
{
    scenes["First"] = kFirst;
    scenes["Second"] = R"({"objects": [{"name": "Table"}]})";
    world().LoadScene("First");
    auto* keep = world().Find("Keep");
    // A handle for the object that will go, while the plain pointer to Keep stays usable because
    // Keep survives the load.
    Handle<GameObject> board = world().Find("Board");
    // Not marked itself: it survives because it sits under Keep.
    auto& extra = world().CreateGameObject("Made at run time", &keep->GetTransform());
    auto& kept = world().CreateGameObject("Environment");
    // The same protection given at run time, to an object that came from no scene.
    world().DontDestroyOnLoad(kept);

    world().LoadScene("Second");
    EXPECT_TRUE(board.IsNull());
    EXPECT_EQ(world().Find("Keep"), keep);
    EXPECT_EQ(world().Find("Made at run time"), &extra);
    EXPECT_EQ(world().Find("Environment"), &kept);
    EXPECT_NE(world().Find("Table"), nullptr);
    EXPECT_EQ(world().ActiveSceneName(), "Second");
}

TEST_F(SceneFixture, LoadDuringAFrameHappensAtItsEnd)
{
    scenes["First"] = kFirst;
    scenes["Second"] = R"({"objects": [{"name": "Table"}]})";
    world().LoadScene("First");
    auto& holder = *world().Find("Keep")->AddComponent<Holder>();
    bool first = true;
    // The lambda captures locals by reference, so they must outlive the task's last call, which
    // comes inside the single Step below.
    holder.StartTask([&]() -> Wait {
        // exchange returns the old value: true on the first call, which waits a frame, and false
        // on the second, which goes on to load.
        if (std::exchange(first, false)) return Wait::ForNextFrame();
        world().LoadScene("Second");
        // The request is only noted at this point: the old scene is still complete, and nothing of
        // the new one exists.
        EXPECT_NE(world().Find("Board"), nullptr);
        EXPECT_EQ(world().Find("Table"), nullptr);
        return Wait::Finished();
    });
    engine.Step(0.1);
    EXPECT_EQ(world().Find("Board"), nullptr);
    EXPECT_NE(world().Find("Table"), nullptr);
    EXPECT_EQ(world().ActiveSceneName(), "Second");
}

TEST_F(SceneFixture, BadScenesFailBeforeAnythingIsReplaced)
{
    scenes["First"] = kFirst;
    world().LoadScene("First");
    std::string deep = R"({"objects": [)";
    // 300 nested levels exceed the limit of 256. The brackets balance, so the nesting itself is
    // what gets refused.
    for (int i = 0; i < 300; ++i)
        deep += R"({"name": "A", "children": [)";
    for (int i = 0; i < 300; ++i)
        deep += "]}";
    deep += "]}";
    // Nesting that a recursive parser would not survive.
    const std::string deepJson = std::string(200000, '[') + std::string(200000, ']');
    // Pairs of scene text and a part of the expected message. In the number cases, "x" has the
    // wrong type, while 1e12 is whole but too large for an int. The last two rows point into
    // strings declared above, which must outlive the table.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"objects\": [", "invalid JSON at offset"},
        {"{\"things\": []}", "no \"objects\" list"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "no component class named 'Nope'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"count": "x"}}]}]})",
         "field 'count': expected a number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"count": 1e12}}]}]})",
         "expected a whole number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"target": {"ref": "z"}}}]}]})",
         "no object or component with id 'z'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"offset": [1, 2]}}]}]})",
         "expected a list of 3 numbers"},
        {R"({"objects": [{"name": "A", "id": "x", "children": [{"name": "B", "id": "x"}]}]})", "used twice"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Single"}, {"type": "Single"}]}]})",
         "allows one per object"},
        {R"({"objects": [{"id": "nameless"}]})", "needs a \"name\""},
        {R"({"objects": [{"name": "A", "transform": {"localRotation": [0, 0, 0, 0]}}]})",
         "field 'localRotation': the rotation of 'A' must be finite and not all zero"},
        {deep.c_str(), "nested more than 256 deep"},
        {deepJson.c_str(), "no \"objects\" list"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        scenes["Bad"] = text;
        try {
            world().LoadScene("Bad");
            // Reached only if the load did not throw.
            ADD_FAILURE() << "loaded";
        } catch (const Error& e) {
            EXPECT_THAT(e.what(), HasSubstr(message));
        }
        // After each failure the earlier scene is still in place, and no A is left over, not even
        // an inactive one.
        EXPECT_NE(world().Find("Board"), nullptr);
        EXPECT_EQ(world().Find("A", true), nullptr);
    }
    // Parent steps, absolute paths, empty segments, backslashes and an empty name must all end in
    // an Error, as must a name with no scene behind it.
    for (const char* name : {"../First", "/etc/passwd", "a//b", "a\\b", ""})
        EXPECT_THROW(world().LoadScene(name), Error) << name;
    EXPECT_THROW(world().LoadScene("Missing"), Error);
}

TEST_F(SceneFixture, UnknownFieldsAreIgnoredWithAWarning)
{
    LogCapture log;
    scenes["S"] =
        R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"later": 1}}]}]})";
    world().LoadScene("S");
    EXPECT_NE(world().Find("A"), nullptr);
    // The object is still created; the unknown field costs one warning. The next line also relies
    // on that warning being the first entry logged.
    ASSERT_EQ(log.Count(LogType::Warning), 1);
    EXPECT_THAT(log.entries[0].message, HasSubstr("unknown field 'later'"));
}

TEST_F(SceneFixture, EngineReadsScenesFromTheGameFolder)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("tilehost-scene-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Scenes");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the engine reads it.
    std::ofstream(dir / "Scenes" / "Main.json") << R"({"objects": [{"name": "Keep"}]})";
    EngineSettings settings;
    settings.gameDir = dir.string();
    // A separate engine without the fixture's scene source, so names are looked up as
    // Scenes/<name>.json under gameDir.
    Engine game(std::move(settings));
    game.GetWorld().LoadScene("Main");
    EXPECT_NE(game.GetWorld().Find("Keep"), nullptr);
    EXPECT_THROW(game.GetWorld().LoadScene("Other"), Error);
    std::filesystem::remove_all(dir);
}

// Instantiate ------------------------------------------------------------------------------------

TEST_F(SceneFixture, CloneKeepsLocalPlacementAndRemapsInnerReferences)
{
    scenes["First"] = kFirst;
    world().LoadScene("First");
    GameObject& board = *world().Find("Board");
    board.GetTransform().SetLocalPosition({10, 0, 0});
    auto& outsider = world().CreateGameObject("Outsider");
    auto* h = board.GetComponent<Holder>();
    h->count = 7; // a run-time change is cloned too
    auto& parent = world().CreateGameObject("Parent");
    parent.GetTransform().SetLocalPosition({100, 100, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});

    GameObject& copy = world().Instantiate(board, &parent.GetTransform());
    EXPECT_EQ(copy.GetTransform().Parent(), &parent.GetTransform());
    EXPECT_EQ(copy.GetTransform().LocalPosition(), (Vector3{10, 0, 0}));
    // The copy keeps its local (10, 0, 0), which the new parent turns into 100 + 2 * 10 = 120; y
    // stays at 100.
    EXPECT_EQ(copy.GetTransform().Position(), (Vector3{120, 100, 0}));
    auto* ch = copy.GetComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->count, 7);
    // The copied values are in place before the clone's Awake, as they are for a loaded scene.
    EXPECT_EQ(ch->countAtAwake, 7);
    // The transform's Find reaches the tile although it is inactive, unlike the world's Find
    // without its flag.
    GameObject* copiedTile =
        copy.GetTransform().Find("Tile") ? &copy.GetTransform().Find("Tile")->GetGameObject() : nullptr;
    ASSERT_NE(copiedTile, nullptr);
    // The original pointed at its own tile, so the copy must point at the copied one.
    EXPECT_EQ(ch->target.Get(), copiedTile);
    EXPECT_FALSE(copiedTile->ActiveSelf());
    EXPECT_EQ(ch->picture.Get<Texture>(), h->picture.Get<Texture>()); // the same loaded asset

    // A reference out of the cloned hierarchy keeps pointing at the original target.
    h->target = &outsider;
    // Cloned without a parent, the copy becomes a root object.
    GameObject& root = world().Instantiate(board);
    EXPECT_EQ(root.GetTransform().Parent(), nullptr);
    EXPECT_EQ(root.GetComponent<Holder>()->target.Get(), &outsider);
}

TEST_F(SceneFixture, RotationsFromFilesAndInClones)
{
    // The rotation [0, 0, 1, 1] is not of unit length. Normalised, its equal z and w parts make a
    // quarter turn about z, the 90 degrees expected below.
    scenes["Turned"] = R"({"objects": [
      {"name": "Board", "transform": {"localEulerAngles": [0, 0, -30]}, "children": [
        {"name": "Tile", "rectTransform": {"anchoredPosition": [10, 0], "localRotation": [0, 0, 1, 1]}}]}]})";
    world().LoadScene("Turned");
    Transform& board = world().Find("Board")->GetTransform();
    // Angles are reported from 0 up to 360, so -30 comes back as 330.
    EXPECT_EQ(board.LocalEulerAngles(), (Vector3{0, 0, 330}));
    Transform& tile = *board.Find("Tile");
    EXPECT_NEAR(tile.LocalEulerAngles().z, 90, 1e-3);
    // The world angle adds the parent's: 330 + 90 = 420, which is 60 after a full turn.
    EXPECT_NEAR(tile.EulerAngles().z, 60, 1e-3);

    // A clone carries the rotation itself, not its Euler angles.
    tile.SetLocalRotation(Quaternion::Euler({10, 20, 30}));
    GameObject& copy = world().Instantiate(board.GetGameObject());
    // Compared for exact equality, which a detour through Euler angles could break by rounding.
    EXPECT_EQ(copy.GetTransform().LocalRotation(), board.LocalRotation());
    EXPECT_EQ(copy.GetTransform().Find("Tile")->LocalRotation(), tile.LocalRotation());
}

TEST_F(SceneFixture, TemplateInstantiatesUnderAParent)
{
    // A template holds a single "object", where a scene has a list of "objects"; the last check of
    // this test shows that scene text is refused.
    auto tpl = ObjectTemplate::Parse(R"({"object": {"name": "Card", "rectTransform": {
        "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-10, -10], "anchoredPosition": [0, 0]},
        "components": [{"type": "Demo.Holder", "fields": {"count": 2}}]}})",
                                     "Card.json");
    auto& panel = world().CreateGameObject("Panel", nullptr, true);
    auto* panelRect = dynamic_cast<RectTransform*>(&panel.GetTransform());
    panelRect->SetSizeDelta({200, 100});
    GameObject& a = world().Instantiate(tpl, &panel.GetTransform());
    GameObject& b = world().Instantiate(tpl, &panel.GetTransform());
    EXPECT_NE(&a, &b);
    EXPECT_EQ(panel.GetTransform().ChildCount(), 2);
    auto* rect = dynamic_cast<RectTransform*>(&a.GetTransform());
    ASSERT_NE(rect, nullptr);
    // The anchors stretch over the whole 200 x 100 panel and the delta takes 10 off each side
    // length: 190 x 90.
    EXPECT_EQ(rect->Size(), (Vector2{190, 90}));
    EXPECT_EQ(a.GetComponent<Holder>()->count, 2);
    EXPECT_THROW(ObjectTemplate::Parse("{\"objects\": []}", "x.json"), Error);
}

// Registry ---------------------------------------------------------------------------------------

class EngineHolder : public Behaviour {};
// Registered below under names that share their last part, AudioManager, so that the plain name
// has two candidates.
class AppAudio : public Behaviour {};
class EngineAudio : public Behaviour {};

TEST(ComponentRegistryTest, ResolvesApplicationClassesFirstThenPlainNames)
{
    ComponentRegistry r;
    r.Register<EngineAudio>("AudioManager");
    r.Register<AppAudio>("Game.AudioManager").Application();
    r.Register<EngineHolder>("UI.Holder");
    // Holder is found by the last part of UI.Holder. RectTransform resolves although this test
    // never registers it, so a new registry already knows it.
    const std::pair<const char*, std::type_index> cases[] = {
        {"Game.AudioManager", typeid(AppAudio)},
        {"AudioManager", typeid(EngineAudio)}, // full name of an engine class before plain names
        {"Holder", typeid(EngineHolder)},
        {"UI.Holder", typeid(EngineHolder)},
        {"RectTransform", typeid(RectTransform)},
    };
    for (const auto& [name, type] : cases) {
        ASSERT_NE(r.Resolve(name), nullptr) << name;
        EXPECT_EQ(r.Resolve(name)->type, type) << name;
    }
    EXPECT_EQ(r.Resolve("Nothing"), nullptr);
    // The part before the dot does not name a class by itself.
    EXPECT_EQ(r.Resolve("Game"), nullptr);
    // A class cannot be registered under a second name, nor a taken name be given to another
    // class. Require throws where Resolve returns null.
    EXPECT_THROW(r.Register<AppAudio>("Other"), Error);
    EXPECT_THROW(r.Register<Single>("AudioManager"), Error);
    EXPECT_THROW(r.Require("Nothing"), Error);
}

TEST_F(SceneFixture, AtMostOneAndRequiredCompanions)
{
    LogCapture log;
    auto& a = world().CreateGameObject("A");
    auto* needs = a.AddComponent("NeedsSingle");
    ASSERT_NE(needs, nullptr);
    auto components = a.Components();
    // The object's transform, the added companion and NeedsSingle itself make three.
    ASSERT_EQ(components.size(), 3u);
    EXPECT_NE(dynamic_cast<Single*>(components[1]), nullptr); // the companion comes first
    // A second Single is refused with null and one warning, not an exception. An unknown type
    // name, further down, does throw.
    EXPECT_EQ(a.AddComponent<Single>(), nullptr);
    EXPECT_EQ(log.Count(LogType::Warning), 1);
    a.AddComponent<NeedsSingle>(); // a companion that is there already is not added again
    EXPECT_EQ(a.GetComponents<Single>().size(), 1u);
    EXPECT_EQ(a.GetComponent("Demo.Holder"), nullptr);
    EXPECT_EQ(a.GetComponent("Single"), components[1]);
    EXPECT_THROW(a.AddComponent("Nothing"), Error);
    // The object already has its transform, so another one is refused.
    EXPECT_EQ(a.AddComponent<Transform>(), nullptr);

    // A scene that lists the companion after the class that needs it gets one of it, not two.
    scenes["S"] = R"({"objects": [{"name": "B", "components": [
        {"type": "NeedsSingle"}, {"type": "Single", "id": "s", "enabled": false}]}]})";
    world().LoadScene("S");
    auto singles = world().Find("B")->GetComponents<Single>();
    // NeedsSingle comes first in the list and calls for a companion before the listed Single is
    // reached. There must still be one, and it must carry the listed enabled state.
    ASSERT_EQ(singles.size(), 1u);
    EXPECT_FALSE(singles[0]->Enabled());
}

} // namespace
} // namespace tilehost::engine::testing
