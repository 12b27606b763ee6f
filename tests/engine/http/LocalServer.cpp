/*
 * Starts the test HTTP server as a child process and opens loopback sockets that refuse or never
 * answer. Two pipes join parent and child: the child prints its port on stdout, and its stdin
 * stays open for as long as the server is wanted. Each object holds its process or socket until it
 * is destroyed.
 */
#include "engine/http/LocalServer.h"

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tilehost::test {

namespace {

// A TCP socket bound to 127.0.0.1 on a port the system chooses; returns it and sets `port`.
int BindLoopback(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which asks the system for a free one; getsockname then reads back which it
    // chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot bind a loopback socket");
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

LocalServer::LocalServer(const std::vector<std::string>& arguments)
{
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    // The child must not keep the parent's ends. Holding the write end of its own stdin, it would
    // never see that pipe close.
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);

    std::vector<std::string> args = {TILEHOST_PYTHON,
                                     TILEHOST_SOURCE_DIR "/tests/engine/http/http_server.py"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of args, which must not change until the spawn is done.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&m_pid, TILEHOST_PYTHON, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends, so if the child dies before printing, the read below ends
    // instead of hanging.
    close(toChild[0]);
    close(fromChild[1]);
    m_stdin = toChild[1];
    if (spawned != 0) throw std::runtime_error("cannot start " TILEHOST_PYTHON);

    FILE* out = fdopen(fromChild[0], "r");
    // Blocks until the child prints its port.
    if (!out || std::fscanf(out, "PORT %d", &m_port) != 1) {
        if (out) std::fclose(out);
        throw std::runtime_error("the test HTTP server did not start");
    }
    std::fclose(out);
}

LocalServer::~LocalServer()
{
    close(m_stdin); // the server exits when its stdin closes
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        // Collects the ended child, so no zombie process stays behind.
        waitpid(m_pid, nullptr, 0);
    }
}

SilentListener::SilentListener() : m_socket(BindLoopback(m_port))
{
    if (listen(m_socket, 8) != 0) throw std::runtime_error("listen failed");
}

SilentListener::~SilentListener()
{
    close(m_socket);
}

// Holding the socket bound keeps the system from giving the port to someone else.
ClosedPort::ClosedPort() : m_socket(BindLoopback(m_port)) {}

ClosedPort::~ClosedPort()
{
    close(m_socket);
}

} // namespace tilehost::test
