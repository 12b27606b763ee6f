/*
 * Gives each test a temporary folder of its own, writes a small game into it and runs the built
 * executable there. The folder lives as long as the fixture, so output files must be read before
 * the test ends. MakeGame has to come before RunGame, which names the game by the relative path
 * "game".
 */
#include "AppFixture.h"

#include <fstream>
#include <iterator>
#include <random>

namespace tilehost::test {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, not an error.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // Truncating lets a test replace a file that MakeGame wrote, such as its scene.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

AppTest::AppTest()
    : m_root(fs::temp_directory_path() / ("tilehost-app-" + std::to_string(std::random_device{}())))
{
    fs::create_directories(m_root);
}

AppTest::~AppTest()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_root, ignored);
}

void AppTest::MakeGame(const std::string& gameScript)
{
    Write("game.json", R"({"name": "Test", "firstScene": "Main", "scriptKey": "135792"})");
    Write("Scenes/Main.json", R"({"objects": [
  {"name": "DOV", "dontDestroyOnLoad": true, "components": [{"type": "main"}],
   "children": [{"name": "Game", "components": [{"type": "LuaComponent", "fields": {"luaScriptName": "game.Game"}}]}]}
]})");
    Write("Scripts/engine/LuaCSBridge.lua",
          ReadText(TILEHOST_SOURCE_DIR "/games/demo/Scripts/engine/LuaCSBridge.lua"));
    Write("Scripts/game/Game.lua", gameScript);
}

RunResult AppTest::Tilehost(std::vector<std::string> args)
{
    args.insert(args.begin(), TILEHOST_BINARY_DIR "/src/app/tilehost");
    return app::testing::RunProgram(args, {}, SIGINT, std::chrono::seconds(60), m_root.string());
}

RunResult AppTest::RunGame(int frames, std::vector<std::string> extra)
{
    std::vector<std::string> args{"run",       "game",
                                  "--fps",     "0",
                                  "--frames",  std::to_string(frames),
                                  "--runtime", (m_root / "runtime").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return Tilehost(args);
}

} // namespace tilehost::test
