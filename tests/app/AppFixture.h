#pragma once
// Test support for the tilehost executable: a game folder of its own in a temporary folder
// (the demo's bootstrap, a first scene with "DOV" and `main`), and runs of the real binary in
// that folder with their exit status and output.
#include "RunProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tilehost::test {

using app::testing::RunResult;

std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);

class AppTest : public ::testing::Test {
  public:
    AppTest();
    ~AppTest() override;

    // A runnable game in root()/game: game.json, Scenes/Main.json (DOV with `main` and one
    // script component "game.Game"), the demo's bootstrap and `gameScript` as game/Game.lua.
    void MakeGame(const std::string& gameScript);
    void Write(const std::string& relative, const std::string& text) { WriteText(game() / relative, text); }

    // `tilehost ARGS...` run in root().
    RunResult Tilehost(std::vector<std::string> args);
    // `tilehost run game --fps 0 --frames N --runtime runtime EXTRA...`
    RunResult RunGame(int frames, std::vector<std::string> extra = {});

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path game() const { return m_root / "game"; }

  private:
    std::filesystem::path m_root;
};

} // namespace tilehost::test
