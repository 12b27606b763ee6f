/*
 * Turns inotify events into at most one scene reload per poll. The constructor registers the
 * folders, and a map from watch descriptor to folder lets later events be turned back into paths;
 * the same map grows when new subfolders appear. Each poll drains the pending events, compiles the
 * changed scripts in a scratch environment, then either packages the game again or warns about
 * edits that a packaged copy hides, and only then resets the scripts. A failure in compiling or
 * packaging ends the poll before the running scene is touched.
 */
#include "app/GameWatch.h"

#include "engine/assets/PackagedResources.h"
#include "engine/core/Error.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/frame/Engine.h"
#include "host/bridge/CSLuaEnvComponent.h"
#include "lua/Environment.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace tilehost::app {

namespace fs = std::filesystem;

namespace {
// A save may write in place (IN_CLOSE_WRITE) or rename a finished file over the old one
// (IN_MOVED_TO). IN_CREATE serves only to find new folders.
constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE;

// Editors' swap and backup files are not the game's.
bool IsGameFile(const fs::path& path)
{
    const std::string ext = path.extension().string();
    for (const char* kind : {".lua", ".json", ".png", ".wav", ".txt", ".py"})
        if (ext == kind) return true;
    return false;
}
} // namespace

GameWatch::GameWatch(const fs::path& gameDir, std::function<void()> repackage)
    : m_scripts(gameDir / "Scripts"), m_repackage(std::move(repackage))
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) throw Error(std::string("--watch: cannot watch files: ") + std::strerror(errno));
    std::vector<fs::path> trees{gameDir / "Scripts", gameDir / "Scenes"};
    // Tests the member because the parameter has already been moved from.
    if (m_repackage) trees.insert(trees.end(), {gameDir / "Bundles", gameDir / "Resources", gameDir / "art"});
    for (const fs::path& folder : trees) {
        std::error_code ec;
        if (fs::is_directory(folder, ec)) WatchTree(folder);
    }
    // Checked before gameDir itself is added below, since that entry would keep the map from ever
    // being empty here.
    if (m_folders.empty()) throw Error("--watch: " + gameDir.string() + " has no Scripts/ or Scenes/ folder");
    if (m_repackage) {
        m_topFolder = WatchFolder(gameDir);
    }
}

GameWatch::~GameWatch()
{
    // Closing the descriptor drops all its watches, so none is removed singly.
    close(m_fd);
}

int GameWatch::WatchFolder(const fs::path& folder)
{
    const int wd = inotify_add_watch(m_fd, folder.c_str(), kEvents);
    if (wd < 0) throw Error("--watch: cannot watch " + folder.string() + ": " + std::strerror(errno));
    // Adding a folder that is already watched yields the same descriptor, so this just overwrites
    // its entry.
    m_folders[wd] = folder;
    return wd;
}

void GameWatch::WatchTree(const fs::path& folder)
{
    // Watching before listing means a subfolder created in between still shows up, in the listing
    // or as an event.
    WatchFolder(folder);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) WatchTree(it->path());
}

std::vector<fs::path> GameWatch::Changes()
{
    // A set, so several events for one file in a poll give one path.
    std::set<fs::path> changed;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        // The descriptor is non-blocking, so the loop empties the queue without holding up the
        // frame.
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n <= 0) break; // EAGAIN: nothing more this frame
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length: a 16-byte header with a len of 16 takes 32 bytes. The name
            // is padded with NULs, which strnlen cuts off below.
            const ssize_t size = static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (at + size > n) break;
            at += size;
            auto folder = m_folders.find(event->wd);
            if (folder == m_folders.end() || event->len == 0) continue;
            const fs::path path = folder->second / std::string(event->name, strnlen(event->name, event->len));
            if (event->mask & IN_ISDIR) {
                // New folders are followed at any depth, except those directly in gameDir, which
                // is watched on its own.
                if (event->mask & (IN_CREATE | IN_MOVED_TO) && event->wd != m_topFolder) WatchTree(path);
            } else if (!(event->mask & IN_CREATE) && IsGameFile(path)) {
                changed.insert(path); // a created file is reported when it is closed
            }
        }
    }
    return {changed.begin(), changed.end()};
}

bool GameWatch::Compiles(const std::vector<fs::path>& changed) const
{
    lua::Environment scratch;
    // The loop goes on after a failure so that every broken script among the changes is logged at
    // once.
    bool ok = true;
    for (const fs::path& file : changed) {
        std::error_code ec;
        // Deleted or moved files are also listed as changes, and there is nothing left to compile
        // for them.
        if (file.extension() != ".lua" || !fs::is_regular_file(file, ec)) continue;
        try {
            scratch.Compile(engine::ReadFileText(file), "@" + file.lexically_normal().string());
        } catch (const std::exception& e) {
            engine::LogError(std::string(e.what()) + " (the running scene is kept)");
            ok = false;
        }
    }
    return ok;
}

void GameWatch::NoteShadowedScripts(engine::Engine& engine, const std::vector<fs::path>& changed) const
{
    const engine::PackagedResources* resources = engine.GetResources();
    if (resources == nullptr) return;
    for (const fs::path& file : changed) {
        const fs::path relative = file.lexically_relative(m_scripts);
        // A scene file gives "../Scenes/a.json" and is skipped; Scripts/ui/Menu.lua gives
        // "ui/Menu.lua" and is looked up as "LuaScripts/ui/Menu.lua".
        if (relative.empty() || *relative.begin() == "..") continue;
        try {
            if (auto packaged = resources->Find("LuaScripts/" + relative.generic_string()))
                engine::LogWarning("watch: " + file.string() + " changed, but its packaged copy " +
                                   packaged->string() + " is the one that runs");
        } catch (const Error&) {
        }
    }
}

bool GameWatch::Poll(engine::Engine& engine)
{
    const auto changed = Changes();
    if (changed.empty()) return false;
    std::string names;
    for (const fs::path& file : changed)
        names += (names.empty() ? "" : ", ") + file.lexically_normal().string();
    engine::World& world = engine.GetWorld();
    // Comes before packaging, so a script that fails here does not replace the package. The
    // changes are already drained, so the next attempt waits for another file event.
    if (!Compiles(changed)) return false;
    if (m_repackage) {
        try {
            m_repackage();
        } catch (const std::exception& e) {
            engine::LogError(std::string("watch: ") + e.what() + " (the running scene is kept)");
            return false;
        }
    } else {
        NoteShadowedScripts(engine, changed);
    }
    engine::LogInfo("watch: " + names + " changed; resetting the scripts and reloading scene '" +
                    world.ActiveSceneName() + "'");
    // The reset a script would ask for: the current scene again, with the value it handed over.
    host::CSLuaEnvComponent* env = host::CSLuaEnvComponent::Create();
    env->ResetLuaEnvAndLoadScene(world.ActiveSceneName(), env->param);
    return true;
}

} // namespace tilehost::app
