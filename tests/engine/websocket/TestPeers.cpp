/*
 * Helpers for WebSocket tests: recorders that collect client and server events from callbacks, a
 * peer process run in Python, a listener that never answers, throwaway TLS certificates and a
 * count of open descriptors. Events are added under a mutex and announced on a condition variable,
 * so a test thread can wait for a condition instead of sleeping. The waits share one time limit,
 * which turns a hang into a failed check. Processes, sockets and temporary files are released by
 * the destructors of the objects that made them.
 */
#include "TestPeers.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace tilehost::engine::test {

namespace {
// Meant to be reached only when something hangs; a wait normally ends as soon as its condition
// holds.
constexpr auto HangGuard = std::chrono::seconds(60);
}

// Returns the last result of done, so false means that the time ran out. The condition runs with
// the mutex held: it may read the guarded data but must not lock the same mutex again.
bool WaitUntil(std::mutex& mutex, std::condition_variable& cv, const std::function<bool()>& done)
{
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, HangGuard, done);
}

void ClientRecorder::Add(Event event)
{
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    // Notified after the lock is released, so a woken waiter does not run straight into a mutex
    // that is still held.
    m_cv.notify_all();
}

bool ClientRecorder::WaitForCount(std::size_t count)
{
    return WaitUntil(m_mutex, m_cv, [&] { return m_events.size() >= count; });
}

// The condition gets the vector itself under the lock and must not call other methods of this
// recorder, which would lock the mutex a second time.
bool ClientRecorder::WaitFor(const std::function<bool(const std::vector<Event>&)>& done)
{
    return WaitUntil(m_mutex, m_cv, [&] { return done(m_events); });
}

bool ClientRecorder::Ended()
{
    std::lock_guard lock(m_mutex);
    return !m_events.empty() &&
           (m_events.back().kind == Event::Kind::Close || m_events.back().kind == Event::Kind::Error);
}

// Throws when the time runs out, unlike the other waits, because it has to return an event and has
// no false to give.
Event ClientRecorder::WaitForEnd()
{
    const auto isEnd = [](const Event& e) {
        return e.kind == Event::Kind::Close || e.kind == Event::Kind::Error;
    };
    std::unique_lock lock(m_mutex);
    if (!m_cv.wait_for(lock, HangGuard, [&] { return !m_events.empty() && isEnd(m_events.back()); }))
        throw std::runtime_error("the connection never ended");
    return m_events.back();
}

// Returns a copy, so the caller can look through it while further events arrive.
std::vector<Event> ClientRecorder::Events()
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

void ServerRecorder::Add(Entry entry)
{
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    m_cv.notify_all();
}

// The requested target is stored as the text of the Open event.
void ServerRecorder::OnConnect(WebSocketClientId client, std::string target)
{
    Add({client, Event::Make(Event::Kind::Open, std::move(target))});
}

void ServerRecorder::OnText(WebSocketClientId client, std::string text)
{
    // The echo is sent before the entry is added, so a test that has seen the entry knows the
    // reply was already handed to the server. It must also come first because the next line moves
    // the text away. A null pointer means no echo.
    if (auto* server = echoThrough.load()) server->SendText(client, text);
    Add({client, Event::Make(Event::Kind::Text, std::move(text))});
}

void ServerRecorder::OnBinary(WebSocketClientId client, std::vector<std::uint8_t> data)
{
    if (auto* server = echoThrough.load()) server->SendBinary(client, data);
    Add({client, Event::Make(Event::Kind::Binary, {}, std::move(data))});
}

// Pings are only counted, so they do not appear among the entries.
void ServerRecorder::OnPing(WebSocketClientId)
{
    {
        std::lock_guard lock(m_mutex);
        ++m_pings;
    }
    m_cv.notify_all();
}

void ServerRecorder::OnClose(WebSocketClientId client, std::uint16_t code, std::string reason)
{
    Add({client, Event::Make(Event::Kind::Close, std::move(reason), {}, code)});
}

void ServerRecorder::OnError(WebSocketClientId client, std::string message)
{
    Add({client, Event::Make(Event::Kind::Error, std::move(message))});
}

bool ServerRecorder::WaitFor(const std::function<bool(const std::vector<Entry>&)>& done)
{
    return WaitUntil(m_mutex, m_cv, [&] { return done(m_entries); });
}

std::vector<ServerRecorder::Entry> ServerRecorder::Entries()
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

bool ServerRecorder::WaitForPings(int count)
{
    return WaitUntil(m_mutex, m_cv, [&] { return m_pings >= count; });
}

// Starts the script with its standard output going into a pipe and returns only after the script
// has announced its port, so a test can connect at once.
PythonPeer::PythonPeer(const std::string& mode)
{
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const std::string script = std::string(TILEHOST_SOURCE_DIR) + "/tests/engine/websocket/peer.py";
    m_pid = fork();
    if (m_pid == 0) {
        // The peer goes with the test, even when the test is killed or crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The child's output goes to the pipe; both original descriptors can then be closed, as
        // the copy stays open.
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(TILEHOST_PYTHON, TILEHOST_PYTHON, script.c_str(), mode.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves without running the exit handlers or flushing
        // the buffers inherited from the test process.
        _exit(127);
    }
    // The parent must give up its write end; otherwise read would not report the end of the output
    // when the child dies, and ReadLine would wait for its full time limit.
    close(fds[1]);
    m_out = fds[0];
    const auto line = ReadLine();
    // ReadLine gives an empty string on a timeout or when the child has ended, which fails this
    // check too.
    if (line.rfind("PORT ", 0) != 0) throw std::runtime_error("peer.py did not start: \"" + line + "\"");
    m_port = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
}

PythonPeer::~PythonPeer()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        // Collects the exit status so that no zombie process is left behind.
        waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) close(m_out);
}

// Returns the next line without its newline, or an empty string on timeout, error or end of
// output. Text read beyond the newline stays in m_pending for the next call: from "PORT 1\nab" it
// returns "PORT 1" and keeps "ab".
std::string PythonPeer::ReadLine()
{
    const auto deadline = std::chrono::steady_clock::now() + HangGuard;
    while (true) {
        const auto newline = m_pending.find('\n');
        if (newline != std::string::npos) {
            auto line = m_pending.substr(0, newline);
            m_pending.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{m_out, POLLIN, 0};
        // The deadline covers the whole line, so each turn waits only for what is left. The check
        // for zero or less has to come first, since poll takes a negative timeout as no limit.
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
        char buffer[512];
        const auto n = read(m_out, buffer, sizeof buffer);
        if (n <= 0) return {};
        m_pending.append(buffer, static_cast<std::size_t>(n));
    }
}

// Binds to port 0 on loopback, so the system picks a free port, which getsockname then reads back.
// Nothing calls accept: the kernel completes connections into the backlog, but the client gets no
// reply.
SilentListener::SilentListener()
{
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_fd, 16) != 0 ||
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on loopback");
    m_port = ntohs(address.sin_port);
}

SilentListener::~SilentListener()
{
    close(m_fd);
}

namespace {

// Runs a shell command with its error output dropped and throws on any exit status but 0. The
// parts are joined without quoting, so names and paths must not contain spaces or shell
// characters.
void Run(const std::string& command)
{
    if (std::system((command + " 2>/dev/null").c_str()) != 0) throw std::runtime_error("failed: " + command);
}

} // namespace

// The certificates are made on the first call and shared from then on; the directory is removed
// when the static is destroyed at normal exit.
const TestCertificates& TestCertificates::Get()
{
    static const TestCertificates certificates;
    return certificates;
}

TestCertificates::TestCertificates()
{
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/tilehost-wss-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;
    const std::string& dir = m_dir;
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
    const auto makeCa = [&](const std::string& name) {
        Run("openssl req -x509 -days 2" + key + "-keyout " + dir + "/" + name + ".key -out " + dir + "/" +
            name + ".pem -subj /CN=" + name +
            " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign");
        return dir + "/" + name + ".pem";
    };
    // Makes a key and a request, writes the DNS name to an extension file and signs with the CA
    // called "ca". That CA must therefore exist before the first call.
    const auto makeServer = [&](const std::string& name, const std::string& dns) {
        const auto base = dir + "/" + name;
        Run("openssl req -new" + key + "-keyout " + base + ".key -out " + base + ".csr -subj /CN=" + dns);
        Run("printf 'subjectAltName=DNS:" + dns + "\\n' > " + base + ".ext");
        Run("openssl x509 -req -days 2 -in " + base + ".csr -CA " + dir + "/ca.pem -CAkey " + dir +
            "/ca.key -CAcreateserial -extfile " + base + ".ext -out " + base + ".pem");
        return std::make_pair(base + ".pem", base + ".key");
    };
    caFile = makeCa("ca");
    foreignCaFile = makeCa("foreign");
    std::tie(localhostCert, localhostKey) = makeServer("localhost", "localhost");
    // Signed by the same CA as the localhost certificate, so a client that trusts it can object
    // only to the host name.
    std::tie(otherCert, otherKey) = makeServer("other", "other.invalid");
}

TestCertificates::~TestCertificates()
{
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_dir, ignored);
}

// The count includes the descriptor that the directory iterator itself holds open, so compare two
// results with each other rather than with a fixed number.
int OpenDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

} // namespace tilehost::engine::test
