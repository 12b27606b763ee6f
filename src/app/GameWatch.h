#pragma once
// `tilehost run --watch`: notices edits under a game's Scripts/ and Scenes/ (inotify, read once
// per frame without waiting) and answers them as a script would: the script environment is
// reset and the current scene reloaded. New scripts that do not compile are reported and the
// running scene is kept. A run from a source folder's package packages it again first.
#include <filesystem>
#include <functional>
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
    // With `repackage` (the run plays a package of gameDir), also the asset sources: Bundles/,
    // Resources/, art/ and the files of gameDir itself (game.json, the asset step); a change
    // calls `repackage` (which throws tilehost::Error when it fails) before the reload.
    explicit GameWatch(const std::filesystem::path& gameDir, std::function<void()> repackage = {});
    ~GameWatch();
    GameWatch(const GameWatch&) = delete;
    GameWatch& operator=(const GameWatch&) = delete;

    // Call between frames: when files changed, prints them and starts the reload; returns
    // whether it did.
    bool Poll(engine::Engine& engine);

  private:
    void WatchTree(const std::filesystem::path& folder);
    int WatchFolder(const std::filesystem::path& folder);
    std::vector<std::filesystem::path> Changes();
    bool Compiles(const std::vector<std::filesystem::path>& changed) const;
    void NoteShadowedScripts(engine::Engine& engine, const std::vector<std::filesystem::path>& changed) const;

    std::filesystem::path m_scripts;
    std::function<void()> m_repackage;
    int m_topFolder = -1; // gameDir itself, watched without its subfolders
    int m_fd = -1;
    std::map<int, std::filesystem::path> m_folders; // watch descriptor -> folder
};

} // namespace tilehost::app
