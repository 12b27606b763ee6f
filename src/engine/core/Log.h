#pragma once
// The engine log: one process-wide stream of entries that any thread may write. Listeners run on
// the main thread only, in the order the entries were written.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tilehost::engine {

// Numbered as scripts and the console see them.
enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

struct LogEntry {
    LogType type = LogType::Log;
    std::string message;
    std::string stackTrace;
};

class EngineLog {
  public:
    using Listener = std::function<void(const LogEntry&)>;
    using ListenerId = std::uint64_t;

    static EngineLog& Instance();

    // Any thread. On the main thread the listeners run at once (after anything still queued);
    // on other threads the entry waits for the main thread's next Flush.
    void Write(LogType type, std::string message, std::string stackTrace = {});

    // Main thread: delivers queued entries. The frame loop calls it once per frame.
    void Flush();

    ListenerId AddListener(Listener listener);
    void RemoveListener(ListenerId id);

    // The thread that delivers to listeners; by default the one that first used the log.
    void SetMainThread(std::thread::id id);
    bool IsMainThread() const;

  private:
    EngineLog();
    void Deliver(const LogEntry& entry);

    mutable std::mutex m_mutex;
    std::vector<LogEntry> m_pending;
    std::vector<std::pair<ListenerId, Listener>> m_listeners;
    ListenerId m_nextId = 1;
    std::thread::id m_mainThread;
    bool m_flushing = false;
};

// Shorthands for engine and host code.
void LogInfo(std::string message);
void LogWarning(std::string message);
void LogError(std::string message);
void LogException(std::string message, std::string stackTrace = {});

// Prints entries at or above a level of importance to stdout or stderr (errors, asserts and
// exceptions go to stderr). Importance: exception > error > assert > warning > log.
class StdoutLogSink {
  public:
    enum class Level { Log, Warning, Error, None };
    static Level ParseLevel(const std::string& text); // "log", "warning", "error", "none"

    explicit StdoutLogSink(Level level);
    ~StdoutLogSink();
    StdoutLogSink(const StdoutLogSink&) = delete;
    StdoutLogSink& operator=(const StdoutLogSink&) = delete;

  private:
    Level m_level;
    EngineLog::ListenerId m_id;
};

} // namespace tilehost::engine
