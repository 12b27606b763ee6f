/*
 * Runs a game's development server as a child process of this same executable. StartFor launches
 * it, polls its log file until the listening line gives the address, and publishes that address in
 * the environment. The returned object owns the child, and destroying it ends the server.
 */
#include "app/RunServer.h"

#include "engine/core/Error.h"
#include "engine/core/Files.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace tilehost::app {

namespace fs = std::filesystem;

namespace {
// Must match the start of the line that Serve prints in ServeCommand.cpp; change both together.
constexpr std::string_view kListening = "listening on ws://";
constexpr auto kStartTimeout = std::chrono::seconds(20);

std::string ReadLog(const fs::path& log)
{
    // A log that cannot be read counts as empty, which the polling loop takes as "no address yet".
    try {
        return engine::ReadFileText(log);
    } catch (const Error&) {
        return {};
    }
}

// The address of the "listening on ws://ADDRESS" line, once the log has all of it.
std::string ListeningAddress(const std::string& log)
{
    const auto at = log.find(kListening);
    if (at == std::string::npos) return {};
    // Without the newline the line may be half written and the port cut short, so the caller has
    // to read again.
    const auto end = log.find('\n', at);
    if (end == std::string::npos) return {};
    return log.substr(at + kListening.size(), end - at - kListening.size());
}
} // namespace

RunServer::RunServer(const fs::path& folder, fs::path log)
    : m_log(std::move(log)),
      m_process({fs::read_symlink("/proc/self/exe").string(), "serve", folder.string(), "--stop-with-stdin"},
                m_log)
{
}

std::unique_ptr<RunServer> RunServer::StartFor(const fs::path& game, const fs::path& runtime)
{
    std::error_code ec;
    const fs::path folder = game / "server";
    if (!fs::is_regular_file(folder / "server.json", ec)) return nullptr;
    // A variable that is set but empty counts as unset, which is why setenv below has to
    // overwrite.
    if (const char* named = std::getenv("TILEHOST_SERVER"); named && *named) return nullptr;
    fs::create_directories(runtime);
    std::unique_ptr<RunServer> server(new RunServer(folder, runtime / "server.log"));
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    std::string address;
    while ((address = ListeningAddress(ReadLog(server->m_log))).empty()) {
        // Throwing destroys the server object, which stops the child.
        if (!server->m_process.Running() || std::chrono::steady_clock::now() > deadline)
            throw Error("the development server " + folder.string() + " did not start:\n" +
                        ReadLog(server->m_log));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    server->m_started = true;
    setenv("TILEHOST_SERVER", address.c_str(), 1);
    std::printf("tilehost run: development server %s on %s (its log: %s; --no-server runs without it)\n",
                folder.c_str(), address.c_str(), server->m_log.c_str());
    std::fflush(stdout);
    return server;
}

RunServer::~RunServer()
{
    // Stopped first, so that the log read below includes the child's last output.
    m_process.Stop();
    if (!m_started) return; // its log is in the error
    std::printf("--- development server log (%s)\n%s", m_log.c_str(), ReadLog(m_log).c_str());
    std::fflush(stdout);
}

} // namespace tilehost::app
