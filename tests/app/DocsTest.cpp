// Every example of README.md and docs/*.md, run: the shell lines as a user types them (in a
// folder of their own, placeholders filled in, runs bounded to a few frames), the scene examples
// as a game's first scene, the game.json examples as a game's settings, the template examples
// cloned by a script, the Lua examples compiled and checked against the names `tilehost api`
// lists, and the bundle formats against what `tilehost bundle build` writes.
#include "AppFixture.h"

#include "engine/scene/ObjectTemplate.h"
#include "host/core/Common.h"

#include <lua.hpp>

#include <regex>
#include <set>
#include <sstream>

using namespace tilehost;
using test::ReadText;
using test::WriteText;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;

struct Block {
    std::string where; // "README.md:14"
    std::string kind;  // the fence's info string: "sh", "json scene", ...
    std::string text;
};

std::vector<Block> DocumentBlocks()
{
    std::vector<fs::path> files{TILEHOST_SOURCE_DIR "/README.md"};
    for (const auto& entry : fs::directory_iterator(TILEHOST_SOURCE_DIR "/docs"))
        if (entry.path().extension() == ".md") files.push_back(entry.path());
    std::vector<Block> blocks;
    for (const auto& file : files) {
        std::istringstream in(ReadText(file));
        Block* open = nullptr;
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            if (line.rfind("```", 0) != 0) {
                if (open) open->text += line + "\n";
            } else if (open) {
                open = nullptr;
            } else {
                blocks.push_back(
                    {file.filename().string() + ":" + std::to_string(number), line.substr(3), ""});
                open = &blocks.back();
            }
        }
    }
    return blocks;
}

std::vector<Block> BlocksOf(const std::string& kind)
{
    std::vector<Block> found;
    for (const auto& block : DocumentBlocks())
        if (block.kind == kind) found.push_back(block);
    return found;
}

const std::string kTilehost = TILEHOST_BINARY_DIR "/src/app/tilehost";

// A 1x1 PNG, for the pictures the examples name.
void WritePicture(const fs::path& path)
{
    const auto bytes = host::Common::Base64Decode(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
    WriteText(path, std::string(bytes.begin(), bytes.end()));
}

// A picture for every sprite or texture asset the example names, under `resources`.
void WritePicturesNamedIn(const std::string& text, const fs::path& resources)
{
    const std::regex picture("\\{\"asset\": \"([^\"]+)\", \"kind\": \"(Sprite|Texture)\"\\}");
    for (std::sregex_iterator it(text.begin(), text.end(), picture), end; it != end; ++it)
        WritePicture(resources / ((*it)[1].str() + ".png"));
}

rapidjson::Document Json(const std::string& text, const std::string& origin)
{
    return engine::ParseJsonDocument(text, origin);
}

class DocsTest : public test::AppTest {
  protected:
    // A fresh `tilehost new` game with these files written over it (and a picture for every
    // sprite or texture they name), run for three frames: it must end well and warn of nothing.
    test::RunResult RunFreshGame(const std::vector<std::pair<std::string, std::string>>& files)
    {
        std::filesystem::remove_all(game());
        EXPECT_EQ(Tilehost({"new", "game"}).exitCode, 0);
        for (const auto& [file, text] : files) {
            Write(file, text);
            WritePicturesNamedIn(text, game() / "Resources");
        }
        auto run = RunGame(3);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_THAT(run.output, Not(HasSubstr("[Warning]"))); // an unknown field or type, say
        return run;
    }

    // One shell command of a block, run as the user would in root(); `tilehost` is this build's.
    void RunCommand(std::string command, const std::string& where)
    {
        for (const auto& [mark, value] : {std::pair<std::string, std::string>{"GAME_DIR", "game"},
                                          {"OUT_DIR", "out"},
                                          {"FOLDER", "game/Scripts"},
                                          {"KEY", "135792"}})
            command = std::regex_replace(command, std::regex("\\b" + mark + "\\b"), value);
        std::vector<std::string> words;
        std::istringstream in(command);
        for (std::string word; in >> word;)
            words.push_back(word);
        if (words.empty()) return;
        SCOPED_TRACE(where + ": " + command);
        if (words[0] == "make") {
            words.insert(words.begin() + 1, "-n"); // the target and its variables exist
            words[0] = "/usr/bin/make";
            const auto run =
                app::testing::RunProgram(words, {}, SIGINT, std::chrono::seconds(60), TILEHOST_SOURCE_DIR);
            EXPECT_EQ(run.exitCode, 0) << run.output;
            return;
        }
        if (words[0] == "export") {
            const std::regex path("^PATH=\"\\$PWD/(.+):\\$PATH\"$");
            std::smatch match;
            ASSERT_TRUE(words.size() == 2 && std::regex_match(words[1], match, path)) << "an unknown export";
            // Where `make build` puts tilehost (the Makefile's TILEHOST for its default preset).
            EXPECT_EQ(match[1].str(), "build/release/src/app");
            EXPECT_THAT(ReadText(TILEHOST_SOURCE_DIR "/Makefile"),
                        HasSubstr("TILEHOST := $(BUILD)/src/app/tilehost"));
            return;
        }
        ASSERT_TRUE(words[0] == "tilehost" || words[0] == "build/release/src/app/tilehost")
            << "a command the tests do not know how to run";
        words[0] = kTilehost;
        std::string marker;
        if (words.size() > 1 && words[1] == "run")
            words.insert(words.end(), {"--frames", "3", "--fps", "0", "--runtime", (root() / "rt").string()});
        if (words.size() > 1 && words[1] == "serve") marker = "listening on"; // then Ctrl-C
        const auto run =
            app::testing::RunProgram(words, marker, SIGINT, std::chrono::seconds(60), root().string());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_THAT(run.output, Not(HasSubstr("[Error]")));
        EXPECT_THAT(run.output, Not(HasSubstr("[Exception]")));
    }
};

} // namespace

TEST_F(DocsTest, EveryExampleIsOfAKindThatIsRun)
{
    const std::set<std::string> known{"sh",
                                      "text",
                                      "lua",
                                      "lua test",
                                      "json scene",
                                      "json game",
                                      "json template",
                                      "json bundle-index",
                                      "json bundle-manifest",
                                      "json bundle-build"};
    for (const auto& block : DocumentBlocks())
        EXPECT_TRUE(known.contains(block.kind)) << block.where << ": ```" << block.kind;
    EXPECT_FALSE(BlocksOf("sh").empty());
}

TEST_F(DocsTest, ShellLinesRun)
{
    for (const auto& block : BlocksOf("sh")) {
        // Each block in a folder of its own, holding a game for the lines that name one.
        std::filesystem::remove_all(root() / "game");
        ASSERT_EQ(Tilehost({"new", "game"}).exitCode, 0);
        WriteText(root() / "game/game.json",
                  R"({"name": "game", "firstScene": "Main", "scriptKey": "135792"})");
        std::istringstream in(block.text);
        for (std::string line; std::getline(in, line);) {
            if (const auto comment = line.find("  #"); comment != std::string::npos) line.resize(comment);
            for (std::size_t at = 0; at != std::string::npos;) {
                const auto next = line.find(" && ", at);
                RunCommand(line.substr(at, next == std::string::npos ? next : next - at), block.where);
                at = next == std::string::npos ? next : next + 4;
            }
        }
    }
}

// A scene as the first scene, a game.json as the settings, each of a game that runs cleanly.
TEST_F(DocsTest, TheSceneAndGameFileExamplesRunCleanly)
{
    for (const auto& [kind, file] :
         {std::pair{"json scene", "Scenes/Main.json"}, std::pair{"json game", "game.json"}}) {
        const auto blocks = BlocksOf(kind);
        ASSERT_FALSE(blocks.empty()) << kind;
        for (const auto& block : blocks) {
            SCOPED_TRACE(block.where);
            const auto run = RunFreshGame({{file, block.text}});
            EXPECT_THAT(run.output, HasSubstr("[Game]hello from Game"));
        }
    }
}

// A test file of the kind game authors write, beside the demo's rules modules it requires.
TEST_F(DocsTest, TheLuaTestExamplePasses)
{
    const auto tests = BlocksOf("lua test");
    ASSERT_FALSE(tests.empty());
    for (const char* module : {"hand", "tiles"})
        Write(std::string("server/mahjong/") + module + ".lua",
              ReadText(std::string(TILEHOST_SOURCE_DIR "/games/demo/server/mahjong/") + module + ".lua"));
    for (const auto& block : tests) {
        SCOPED_TRACE(block.where);
        Write("server/mahjong/example_test.lua", block.text);
        const auto run = Tilehost({"test", "game"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_THAT(run.output, ::testing::ContainsRegex("[1-9][0-9]* passed, 0 failed"));
    }
}

TEST_F(DocsTest, TheTemplateExamplesCloneCleanly)
{
    const auto templates = BlocksOf("json template");
    ASSERT_FALSE(templates.empty());
    const std::string clone = R"(local Clone = class("doc.Clone")
function Clone:Start()
    local go = Host.ResManager.GetInstance():LoadUI("Doc/Example", Host.Engine.GameObject.Find("Canvas").transform)
    Host.KSV.Log.Info("cloned " .. (go and go.name or "nothing"), "Doc")
end
return Clone
)";
    const std::string scene = R"({"objects": [
  {"name": "DOV", "dontDestroyOnLoad": true, "components": [{"type": "main"}],
   "children": [{"name": "Clone", "components": [{"type": "LuaComponent", "fields": {"luaScriptName": "doc.Clone"}}]}]},
  {"name": "Canvas", "rectTransform": {"sizeDelta": [1280, 720]}, "components": [{"type": "UI.Canvas"}]}]})";
    for (const auto& block : templates) {
        SCOPED_TRACE(block.where);
        const auto run = RunFreshGame({{"Resources/Doc/Example.json", block.text},
                                       {"Scripts/doc/Clone.lua", clone},
                                       {"Scenes/Main.json", scene}});
        const auto documented = Json(block.text, block.where);
        EXPECT_THAT(run.output,
                    HasSubstr(std::string("[Doc]cloned ") + documented["object"]["name"].GetString()));
    }
}

// The names of the script surface: every class, enumeration and function (with the table that
// holds the functions), and each member as "Class.member", from the listing of `tilehost api`.
std::set<std::string> HostNames(const std::string& listing)
{
    std::set<std::string> names;
    const std::regex top("^(class|enum|function) (Host(?:\\.\\w+)+)");
    const std::regex member(
        "^ +(?:static )?(?:property |method |constructor )?(?:Host(?:\\.\\w+)+\\.)?(\\w+)");
    std::string owner;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (std::regex_search(line, match, top)) {
            owner = match[2];
            names.insert(owner);
            if (match[1] == "function") names.insert(owner.substr(0, owner.rfind('.')));
        } else if (!owner.empty() && std::regex_search(line, match, member)) {
            names.insert(owner + "." + match[1].str());
        }
    }
    return names;
}

TEST_F(DocsTest, TheLuaExamplesCompileAndNameOnlyWhatTheHostHas)
{
    const auto listing = Tilehost({"api"});
    ASSERT_EQ(listing.exitCode, 0);
    const std::set<std::string> names = HostNames(listing.output);
    ASSERT_TRUE(names.contains("Host.ResManager.LoadSprite"));
    const auto blocks = BlocksOf("lua");
    ASSERT_FALSE(blocks.empty());
    lua_State* L = luaL_newstate();
    for (const auto& block : blocks) {
        SCOPED_TRACE(block.where);
        const std::string chunk = "=" + block.where;
        EXPECT_EQ(luaL_loadbufferx(L, block.text.data(), block.text.size(), chunk.c_str(), "t"), LUA_OK)
            << lua_tostring(L, -1);
        lua_settop(L, 0);
        // Host.A.B.c: some prefix that is a member ("Host.A.B.c" itself, or "Host.A.B.c" of a
        // value read further), or the whole chain a class.
        const std::regex chain("\\bHost(?:\\.\\w+)+");
        for (std::sregex_iterator it(block.text.begin(), block.text.end(), chain), end; it != end; ++it) {
            const std::string name = it->str();
            bool known = names.contains(name);
            for (auto dot = name.find('.', 5); !known && dot != std::string::npos;
                 dot = name.find('.', dot + 1))
                known = names.contains(name.substr(0, dot)) &&
                        names.contains(name.substr(0, name.find('.', dot + 1)));
            EXPECT_TRUE(known) << name << " is not in the listing of tilehost api";
        }
    }
    lua_close(L);
}

TEST_F(DocsTest, TheBundleFormatsAreWhatTheBuildWrites)
{
    const auto builds = BlocksOf("json bundle-build");
    ASSERT_EQ(builds.size(), 1u);
    WriteText(root() / "Bundles/bundles.json", builds[0].text);
    // The assets it names.
    WriteText(root() / "Bundles/Resources/UI/Lobby.json", R"({"object": {"name": "Lobby"}})");
    WriteText(root() / "Bundles/Resources/UI/common.json", R"({"object": {"name": "Common"}})");
    WritePicture(root() / "Bundles/Resources/UI/bg.png");
    WritePicture(root() / "Bundles/Resources/UI/icons.png");
    WriteText(root() / "Bundles/Resources/UI/icons.json",
              R"({"sprites": [{"name": "dot", "rect": [0, 0, 1, 1]}]})");
    const auto build = Tilehost({"bundle", "build", "Bundles/bundles.json", "out"});
    ASSERT_EQ(build.exitCode, 0) << build.output;

    // A bundle's index, and the manifest (the first asset of "res"), as python's zipfile reads them.
    auto entry = [&](const std::string& bundle, bool firstAsset) {
        const std::string script =
            "import json, sys, zipfile\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "index = z.read('bundle.json')\n"
            "sys.stdout.write((z.read(json.loads(index)['assets'][0]['entry']) if sys.argv[2] == '1'"
            " else index).decode())\n";
        const auto run = app::testing::RunProgram(
            {TILEHOST_PYTHON, "-c", script, (root() / "out" / bundle).string(), firstAsset ? "1" : "0"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return run.output;
    };
    for (const auto& [kind, bundle, firstAsset] :
         {std::tuple<std::string, std::string, bool>{"json bundle-index", "ui/lobby", false},
          {"json bundle-manifest", "res", true}}) {
        const auto blocks = BlocksOf(kind);
        ASSERT_EQ(blocks.size(), 1u) << kind;
        const auto documented = Json(blocks[0].text, blocks[0].where);
        const std::string written = entry(bundle, firstAsset);
        EXPECT_TRUE(documented == Json(written, bundle)) << blocks[0].where << " documents\n"
                                                         << blocks[0].text << "but the build wrote\n"
                                                         << written;
    }
}
