#pragma once
// `tilehost run --watch`: notices edits under a game's Scripts/ and Scenes/ (inotify, read once
// per frame without waiting) and answers them as a script would: the script environment is
// reset and the current scene reloaded. New scripts that do not compile are reported and the
// running scene is kept.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tilehost::engine {
class Engine;
}

namespace tilehost::app {

class GameWatch {
  public:
    // Watches gameDir/Scripts and gameDir/Scenes (those that exist) and every folder below them.
    explicit GameWatch(const std::filesystem::path& gameDir);
    ~GameWatch();
    GameWatch(const GameWatch&) = delete;
    GameWatch& operator=(const GameWatch&) = delete;

    // Call between frames: when files changed, prints them and starts the reload; returns
    // whether it did.
    bool Poll(engine::Engine& engine);

  private:
    void WatchTree(const std::filesystem::path& folder);
    std::vector<std::filesystem::path> Changes();
    bool Compiles(const std::vector<std::filesystem::path>& changed) const;
    void NoteShadowedScripts(engine::Engine& engine, const std::vector<std::filesystem::path>& changed) const;

    std::filesystem::path m_scripts;
    int m_fd = -1;
    std::map<int, std::filesystem::path> m_folders; // watch descriptor -> folder
};

} // namespace tilehost::app
