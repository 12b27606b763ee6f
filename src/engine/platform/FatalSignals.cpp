/*
 * Writes a raw dump when the process dies, into a file opened while it was still healthy. Arm
 * opens that file, fills g_state and then installs OnFatalSignal and OnTerminate; Disarm undoes
 * this. On a fatal signal OnFatalSignal lets the first thread through to WriteDump and then gives
 * the signal back to its default action. OnTerminate stores a reason text and aborts, so that an
 * uncaught exception reaches the same handler as SIGABRT. All of them share g_state, whose fd is
 * both the dump's target and the sign of being armed.
 */
#include "engine/platform/FatalSignals.h"

#include "engine/core/Error.h"

#include <boost/stacktrace/safe_dump_to.hpp>

#include <cxxabi.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>
#include <typeinfo>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

namespace tilehost::engine {

namespace {

// The position in this list is also the index into CrashState::previous and CrashState::installed.
constexpr std::array kSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t kHeaderSize = 4096;
constexpr std::size_t kReasonSize = 1024;
constexpr std::size_t kMaxFrames = 128;
constexpr std::size_t kAltStackSize = 64 * 1024;

// Everything the handler reads lives here, in static storage, set up before it can run.
struct CrashState {
    int fd = -1;    // the pending dump
    int dirFd = -1; // its folder, for the rename
    char pendingName[64] = {};
    // previous[i] holds a handler to restore only where installed[i] is true.
    struct sigaction previous[kSignals.size()] = {};
    bool installed[kSignals.size()] = {};
    std::terminate_handler previousTerminate = nullptr;
    // Two slots: the handler reads the one that currentHeader names, while SetHeader fills the
    // other.
    char header[2][kHeaderSize] = {};
    std::atomic<std::size_t> headerSize[2] = {};
    std::atomic<int> currentHeader{0};
    char reason[kReasonSize] = {};
    std::atomic<std::size_t> reasonSize{0};
    std::atomic<bool> entered{false};
    void* frames[kMaxFrames] = {};
    char copyBuffer[4096] = {};
    alignas(16) char altStack[kAltStackSize] = {};
};
CrashState g_state;

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "signal";
    }
}

// Formats into a small buffer and writes it out with write(2) only.
class SafeWriter {
  public:
    explicit SafeWriter(int fd) : m_fd(fd) {}
    // The tail of the text reaches the file here, so a writer must go out of scope before its
    // descriptor is synced and closed.
    ~SafeWriter() { Flush(); }
    // A copy would carry the same unflushed bytes and write them a second time.
    SafeWriter(const SafeWriter&) = delete;
    SafeWriter& operator=(const SafeWriter&) = delete;

    SafeWriter& Put(const char* text, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i) {
            // Text longer than the buffer goes out in pieces of 512 bytes.
            if (m_size == sizeof(m_buffer)) Flush();
            m_buffer[m_size++] = text[i];
        }
        return *this;
    }
    SafeWriter& Put(const char* text) { return Put(text, std::strlen(text)); }
    SafeWriter& Decimal(long long value)
    {
        char digits[24];
        std::size_t n = 0;
        // Negating as unsigned also works for the smallest long long, whose positive counterpart
        // does not fit the signed type.
        unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
        // Digits come out lowest first and are put in reverse: -45 stores '5', '4', then writes
        // "-", "4", "5". The loop runs at least once, so 0 prints as "0".
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (value < 0) Put("-", 1);
        while (n > 0)
            Put(&digits[--n], 1);
        return *this;
    }
    SafeWriter& Hex(std::uintptr_t value)
    {
        // Two hex digits per byte of the value, plus two spare places.
        char digits[2 + 2 * sizeof(value)];
        std::size_t n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value != 0);
        Put("0x", 2);
        while (n > 0)
            Put(&digits[--n], 1);
        return *this;
    }
    void Flush()
    {
        const char* p = m_buffer;
        while (m_size > 0) {
            const ssize_t n = ::write(m_fd, p, m_size);
            if (n < 0 && errno == EINTR) continue;
            // Gives up on an error instead of looping in a dying process; the rest of the buffer
            // is dropped below so that later text can still be tried.
            if (n <= 0) break;
            p += n;
            m_size -= static_cast<std::size_t>(n);
        }
        m_size = 0;
    }

  private:
    int m_fd;
    char m_buffer[512];
    std::size_t m_size = 0;
};

// The instruction address from the registers saved when the signal struck. Without a context, or
// on another processor type, it is 0 and the dump says "pc 0x0".
std::uintptr_t ProgramCounter(const void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
    if (uc == nullptr) return 0;
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    return 0;
#endif
}

void CopyModuleMap(SafeWriter& out)
{
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) return;
    for (;;) {
        // The static buffer keeps these 4 KiB off the small alternate stack.
        const ssize_t n = ::read(maps, g_state.copyBuffer, sizeof(g_state.copyBuffer));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.Put(g_state.copyBuffer, static_cast<std::size_t>(n));
    }
    ::close(maps);
}

// Writes the "name value" lines first, then the frame and map sections. The rename comes last, so
// the crash-*.dump name appears only after writing, fsync and close are over.
void WriteDump(int sig, const siginfo_t* info, const void* context)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::uintptr_t pc = ProgramCounter(context);
    {
        SafeWriter out(g_state.fd);
        out.Put("tilehost crash dump 1\nsignal ").Decimal(sig).Put(" ").Put(SignalName(sig));
        out.Put("\ncode ").Decimal(info ? info->si_code : 0);
        out.Put("\naddress ").Hex(info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0);
        out.Put("\npc ")
            .Hex(pc)
            .Put("\ntime ")
            .Decimal(now.tv_sec)
            .Put("\npid ")
            .Decimal(::getpid())
            .Put("\n");
        // The index is loaded once so that text and size come from the same slot.
        const int h = g_state.currentHeader.load();
        out.Put(g_state.header[h], g_state.headerSize[h].load());
        if (const std::size_t n = g_state.reasonSize.load(); n > 0)
            out.Put("reason ").Put(g_state.reason, n).Put("\n");
        out.Put("frames\n");
        // The size is passed in bytes, not frames. The returned count can include a terminating
        // null frame, which is why the loop also stops at null.
        const std::size_t count = boost::stacktrace::safe_dump_to(g_state.frames, sizeof(g_state.frames));
        for (std::size_t i = 0; i < count && i < kMaxFrames && g_state.frames[i] != nullptr; ++i)
            out.Hex(reinterpret_cast<std::uintptr_t>(g_state.frames[i])).Put("\n");
        out.Put("maps\n");
        CopyModuleMap(out);
    }
    ::fsync(g_state.fd);
    ::close(g_state.fd);
    // From here IsArmed is false, and Disarm will not delete the file that was just written.
    g_state.fd = -1;

    // crash-<time>-<pid>.dump: the finished dump, for the next start.
    char name[96];
    std::size_t n = 0;
    auto append = [&](const char* text) {
        // One byte stays free for the terminator, so a name that is too long would be cut, not
        // overrun.
        while (*text && n + 1 < sizeof(name))
            name[n++] = *text++;
    };
    // Expects a value that is not negative. With time 1700000000 and pid 42 the name becomes
    // "crash-1700000000-42.dump".
    auto appendNumber = [&](long long value) {
        char digits[24];
        std::size_t d = 0;
        do {
            digits[d++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 && d < sizeof(digits));
        while (d > 0 && n + 1 < sizeof(name))
            name[n++] = digits[--d];
    };
    append("crash-");
    appendNumber(now.tv_sec);
    append("-");
    appendNumber(::getpid());
    append(FatalSignals::kDumpExtension);
    name[n] = '\0';
    ::renameat(g_state.dirFd, g_state.pendingName, g_state.dirFd, name);
}

void OnFatalSignal(int sig, siginfo_t* info, void* context)
{
    // A second crashing thread waits for the first one to end the process.
    if (g_state.entered.exchange(true)) {
        for (;;)
            ::pause();
    }
    const int savedErrno = errno;
    // Without an open file there is nothing to write, but the signal must still end the process
    // below.
    if (g_state.fd >= 0) WriteDump(sig, info, context);
    // Die of the signal as without us: the default action, delivered when the handler returns
    // (a fault also comes back at once when its instruction runs again).
    struct sigaction fallback {};
    // Arm sets no SA_NODEFER, so this signal is blocked while its handler runs and the raise stays
    // pending until the return.
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(sig, &fallback, nullptr);
    ::raise(sig);
    errno = savedErrno;
}

// Runs as ordinary code and not inside a signal handler, so it may allocate and demangle before
// abort raises SIGABRT.
[[noreturn]] void OnTerminate()
{
    std::string reason = "std::terminate";
    // Null when terminate was called with no exception in flight; the reason then stays
    // "std::terminate".
    if (std::exception_ptr current = std::current_exception()) {
        try {
            // Rethrowing is how the type and message are reached from an exception_ptr.
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            int status = 0;
            // The demangled name is allocated with malloc and must be freed. On failure it is
            // null, which free accepts.
            char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
            reason += std::string(" after an uncaught ") + (status == 0 ? name : typeid(e).name()) + ": " +
                      e.what();
            std::free(name);
        } catch (...) {
            reason += " after an uncaught exception of unknown type";
        }
    }
    // The dump is read by lines, so the reason has to stay on one.
    for (char& c : reason)
        if (c == '\n' || c == '\r') c = ' ';
    const std::size_t n = std::min(reason.size(), kReasonSize);
    std::memcpy(g_state.reason, reason.data(), n);
    // Set after the copy: a handler that sees a size above 0 finds the text in place.
    g_state.reasonSize = n;
    std::abort();
}

bool HasForeignHandler(const struct sigaction& action)
{
    // The flag tells which of the two handler fields is in use.
    if (action.sa_flags & SA_SIGINFO)
        return action.sa_sigaction != nullptr && action.sa_sigaction != OnFatalSignal;
    return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

} // namespace

void FatalSignals::Arm(const std::filesystem::path& folder)
{
    // Without this, a second Arm would lose the open descriptors and save OnTerminate as its own
    // predecessor.
    Disarm();
    std::error_code ec;
    // A failure here is not reported by itself; it shows when the folder is opened next.
    std::filesystem::create_directories(folder, ec);
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        throw Error("crash reports: cannot open the folder '" + folder.string() +
                    "': " + std::strerror(errno));
    const std::string pending = kPendingPrefix + std::to_string(::getpid()) + kDumpExtension;
    const int fd = ::openat(dirFd, pending.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        // The text is taken before close, which may change errno.
        const std::string why = std::strerror(errno);
        ::close(dirFd);
        throw Error("crash reports: cannot create '" + (folder / pending).string() + "': " + why);
    }
    // The state is complete before the first handler goes in, because a signal may arrive right
    // after that.
    g_state.dirFd = dirFd;
    g_state.fd = fd;
    // The prefix, at most ten pid digits, the extension and the terminator come to 25 bytes,
    // within the 64 available.
    std::memcpy(g_state.pendingName, pending.c_str(), pending.size() + 1);

    // After a stack overflow the normal stack has no room for a handler. sigaltstack applies to
    // the calling thread alone.
    stack_t stack{};
    stack.ss_sp = g_state.altStack;
    stack.ss_size = kAltStackSize;
    ::sigaltstack(&stack, nullptr);

    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction current {};
        ::sigaction(kSignals[i], nullptr, &current);
        // installed[i] stays false, so Disarm leaves this signal alone too.
        if (HasForeignHandler(current)) continue;
        struct sigaction action {};
        action.sa_sigaction = OnFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        g_state.installed[i] = ::sigaction(kSignals[i], &action, &g_state.previous[i]) == 0;
    }
    g_state.previousTerminate = std::set_terminate(OnTerminate);
}

void FatalSignals::Disarm()
{
    // With a dump already written fd is -1 but dirFd is still open, so both are tested.
    if (g_state.fd < 0 && g_state.dirFd < 0) return;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        // Someone who installed a handler on top of ours (a Java VM) keeps it.
        struct sigaction current {};
        ::sigaction(kSignals[i], nullptr, &current);
        const bool stillOurs = (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == OnFatalSignal;
        if (g_state.installed[i] && stillOurs) ::sigaction(kSignals[i], &g_state.previous[i], nullptr);
        g_state.installed[i] = false;
    }
    std::set_terminate(g_state.previousTerminate);
    // A file still open means that no dump was written, so it can go.
    if (g_state.fd >= 0) {
        ::close(g_state.fd);
        ::unlinkat(g_state.dirFd, g_state.pendingName, 0);
        g_state.fd = -1;
    }
    if (g_state.dirFd >= 0) ::close(g_state.dirFd);
    g_state.dirFd = -1;
}

bool FatalSignals::IsArmed()
{
    return g_state.fd >= 0;
}

void FatalSignals::SetHeader(std::string_view lines)
{
    const int next = 1 - g_state.currentHeader.load();
    const std::size_t n = std::min(lines.size(), kHeaderSize);
    // An empty view may have a null pointer, which memcpy must not get.
    if (n > 0) std::memcpy(g_state.header[next], lines.data(), n);
    g_state.headerSize[next] = n;
    // Switching last means a crash before this point still reads the old slot.
    g_state.currentHeader = next;
}

} // namespace tilehost::engine
