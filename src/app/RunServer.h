#pragma once
// The development server of a run: when the game has one (GAME_DIR/server/server.json) and no
// TILEHOST_SERVER names another, `tilehost run` starts `tilehost serve` on a free loopback port
// as a child, hands the game its address through TILEHOST_SERVER, and stops it at the end.
#include "app/ChildProcess.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tilehost::app {

class RunServer {
  public:
    // The server of `game`, started, or none when the game has no server or TILEHOST_SERVER is
    // set. Its output goes to RUNTIME/server.log. Throws tilehost::Error, with the log, when it
    // does not come up.
    static std::unique_ptr<RunServer> StartFor(const std::filesystem::path& game,
                                               const std::filesystem::path& runtime);

    // Stops the server and prints its log.
    ~RunServer();
    RunServer(const RunServer&) = delete;
    RunServer& operator=(const RunServer&) = delete;

  private:
    RunServer(const std::filesystem::path& folder, std::filesystem::path log);

    std::filesystem::path m_log;
    ChildProcess m_process;
    bool m_started = false;
};

} // namespace tilehost::app
