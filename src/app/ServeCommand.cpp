// `tilehost serve GAME_DIR/server [--port P] [--verbose]`: the development game server.
#include "app/Command.h"
#include "engine/core/Error.h"
#include "host/net/devserver/DevServer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace tilehost::app {

namespace {

constexpr const char* kUsage = R"(usage: tilehost serve SERVER_DIR [options]

Runs a game server for local development on 127.0.0.1. SERVER_DIR holds server.json (the
handshake: "heartbeat", "dict", "protos" {"server", "client"}, "user", optionally "code") and
main.lua (route handlers, pushes and timers through Host.DevServer). Prints
"listening on ws://127.0.0.1:PORT" once it accepts clients; stops on Ctrl-C or SIGTERM.

options:
  --port P     the port to listen on (default 0: any free port)
  --verbose    log every frame in and out
  --stop-with-stdin
               also stop when standard input closes (`tilehost run` starts the game's server
               so, which then never outlives the run)
  --help       this text
)";

// Set by the signal handlers and read by the serving loop. It lives at namespace scope because a
// signal handler is a plain function and cannot capture a local.
std::atomic<bool> g_stop{false};

// Whether standard input has closed (or failed): read without waiting.
bool InputClosed()
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // The zero timeout makes this a mere look. Nothing pending (0) and a failed poll (-1) both
    // count as still open.
    if (poll(&input, 1, 0) <= 0) return false;
    if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
    char buffer[256];
    // poll has reported input, so this read returns at once. Zero bytes means end of input; real
    // data is thrown away, up to 256 bytes a call, as only the closing matters.
    return read(STDIN_FILENO, buffer, sizeof buffer) <= 0;
}

// Returns false when help is asked for and throws Error for arguments it cannot read; otherwise
// options holds a folder.
bool ParseArgs(const std::vector<std::string>& args, host::DevServerOptions& options, bool& stopWithInput)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") return false;
        if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--stop-with-stdin") {
            stopWithInput = true;
        } else if (arg == "--port") {
            if (i + 1 >= args.size()) throw Error("--port needs a value");
            const std::string& text = args[++i];
            char* end = nullptr;
            const long port = std::strtol(text.c_str(), &end, 10);
            // "80x" is refused because end stops at the x. Empty text needs its own test, since it
            // would leave end on the terminator with port 0. The range is checked while the number
            // is still a long, as 65536 would turn into 0 in 16 bits.
            if (text.empty() || *end != '\0' || port < 0 || port > 65535)
                throw Error("--port needs a number from 0 to 65535, got '" + text + "'");
            options.port = static_cast<std::uint16_t>(port);
        } else if (!arg.empty() && arg[0] == '-') {
            throw Error("unknown option '" + arg + "'");
        } else if (options.folder.empty()) {
            options.folder = arg;
        } else {
            throw Error("only one server folder can be served, got '" + arg + "' as well");
        }
    }
    if (options.folder.empty()) throw Error("no server folder given");
    return true;
}

// Returns 0 after help or a normal stop, 2 for unreadable flags and 1 when the server cannot be
// set up.
int Serve(const std::vector<std::string>& args)
{
    host::DevServerOptions options;
    bool stopWithInput = false;
    try {
        if (!ParseArgs(args, options, stopWithInput)) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "tilehost serve: %s\n\n%s", e.what(), kUsage);
        return 2;
    }
    std::unique_ptr<host::DevServer> server;
    try {
        server = std::make_unique<host::DevServer>(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tilehost serve: %s\n", e.what());
        return 1;
    }
    // The handlers are in place before the line that says the server is up, so a Ctrl-C sent on
    // reading it is never lost.
    g_stop = false;
    // signal hands back the earlier handler, kept here so that it can be restored after the loop.
    auto previousInt = std::signal(SIGINT, [](int) { g_stop = true; });
    auto previousTerm = std::signal(SIGTERM, [](int) { g_stop = true; });
    // RunServer searches its log for this line. The port comes from the server, since options.port
    // may be 0 for any free one.
    std::printf("listening on ws://%s:%u\n", options.address.c_str(), static_cast<unsigned>(server->Port()));
    // Output to a file is buffered in blocks, so without the flush a waiting parent would not see
    // the line.
    std::fflush(stdout);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // NextTimer and Poll are given the same clock, counted from the start of serving, so their
    // times agree.
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    while (!g_stop) {
        // Short waits keep Ctrl-C prompt; timers are run as soon as they are due.
        double wait = 0.1;
        if (auto next = server->NextTimer(seconds())) wait = std::min(wait, *next);
        // The cast drops part of a millisecond: a timer due in 0.0257 s gives a wait of 25 ms, and
        // with none due sooner the wait is 100 ms.
        server->Wait(std::chrono::milliseconds(static_cast<long>(wait * 1000)));
        server->Poll(seconds());
        // Input is looked at only when the flag asked for it; otherwise whatever is typed stays
        // unread.
        if (stopWithInput && InputClosed()) break;
    }
    // Restored before the server is torn down, so a further Ctrl-C during that time gets its
    // earlier handling.
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    server.reset();
    std::printf("stopped\n");
    return 0;
}

// Constructed during static initialisation, which registers Serve under its name without a call
// from elsewhere in this file.
const Command::Registration registration("serve", "run a development game server (tilehost serve DIR --help)",
                                         Serve);

} // namespace
} // namespace tilehost::app
