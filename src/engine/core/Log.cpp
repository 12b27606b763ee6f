/*
 * Collects log entries from any thread in one queue under a mutex and delivers them on the main
 * thread. Write queues an entry and, on that thread, drains the queue at once through Flush and
 * Deliver; entries from other threads wait. Listeners run without the lock held, so they may log
 * or change the listener list. StdoutLogSink is such a listener, registered for as long as it
 * lives.
 */
#include "engine/core/Log.h"

#include "engine/core/Error.h"

#include <algorithm>
#include <cstdio>

namespace tilehost::engine {

const char* LogTypeName(LogType type)
{
    switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
    }
    return "Log";
}

EngineLog& EngineLog::Instance()
{
    static EngineLog log;
    return log;
}

EngineLog::EngineLog() : m_mainThread(std::this_thread::get_id()) {}

void EngineLog::SetMainThread(std::thread::id id)
{
    std::lock_guard lock(m_mutex);
    m_mainThread = id;
}

bool EngineLog::IsMainThread() const
{
    std::lock_guard lock(m_mutex);
    return std::this_thread::get_id() == m_mainThread;
}

void EngineLog::Write(LogType type, std::string message, std::string stackTrace)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(LogEntry{type, std::move(message), std::move(stackTrace)});
        if (std::this_thread::get_id() != m_mainThread) return;
    }
    // Called after the block above has released the lock, because Flush takes the same
    // non-recursive mutex.
    Flush();
}

void EngineLog::Flush()
{
    // A listener that logs re-enters here; its entry joins the batch being delivered.
    if (m_flushing || !IsMainThread()) return;
    m_flushing = true;
    // Repeats until a swap comes back empty, since listeners and other threads may add entries
    // during delivery. If a listener logs once in answer to a single entry, the batches hold 1, 1
    // and 0 entries.
    for (;;) {
        std::vector<LogEntry> batch;
        {
            std::lock_guard lock(m_mutex);
            batch.swap(m_pending);
        }
        if (batch.empty()) break;
        for (const auto& entry : batch) Deliver(entry);
    }
    m_flushing = false;
}

void EngineLog::Deliver(const LogEntry& entry)
{
    std::vector<std::pair<ListenerId, Listener>> listeners;
    {
        std::lock_guard lock(m_mutex);
        // Working on a copy lets a listener add or remove listeners while it is called. Such a
        // change counts from the next entry: one removed midway still gets this entry if its turn
        // is yet to come.
        listeners = m_listeners;
    }
    for (const auto& [id, listener] : listeners) {
        try {
            listener(entry);
        } catch (...) {
            // A failing listener must not silence the others or the entry's writer.
        }
    }
}

EngineLog::ListenerId EngineLog::AddListener(Listener listener)
{
    std::lock_guard lock(m_mutex);
    // Ids count up from 1 and are not handed out again, so removing an id twice does nothing the
    // second time.
    auto id = m_nextId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void EngineLog::RemoveListener(ListenerId id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_listeners, [id](const auto& item) { return item.first == id; });
}

void LogInfo(std::string message) { EngineLog::Instance().Write(LogType::Log, std::move(message)); }
void LogWarning(std::string message) { EngineLog::Instance().Write(LogType::Warning, std::move(message)); }
void LogError(std::string message) { EngineLog::Instance().Write(LogType::Error, std::move(message)); }
void LogException(std::string message, std::string stackTrace)
{
    EngineLog::Instance().Write(LogType::Exception, std::move(message), std::move(stackTrace));
}

namespace {
// Folds the log types into the sink's printed levels; Assert and Exception rank as Error through
// the default case.
StdoutLogSink::Level Importance(LogType type)
{
    switch (type) {
    case LogType::Log: return StdoutLogSink::Level::Log;
    case LogType::Warning: return StdoutLogSink::Level::Warning;
    default: return StdoutLogSink::Level::Error;
    }
}
} // namespace

StdoutLogSink::Level StdoutLogSink::ParseLevel(const std::string& text)
{
    // Matching is exact, case included: "Warning" throws.
    if (text == "log") return Level::Log;
    if (text == "warning") return Level::Warning;
    if (text == "error") return Level::Error;
    if (text == "none") return Level::None;
    throw Error("unknown log level '" + text + "' (expected log, warning, error or none)");
}

StdoutLogSink::StdoutLogSink(Level level) : m_level(level)
{
    // The listener captures `this`, so the sink must stay at one address and its destructor has to
    // unregister it.
    m_id = EngineLog::Instance().AddListener([this](const LogEntry& entry) {
        // Relies on Level being declared in rising order. At Level::Warning a Log entry ranks
        // lower and is dropped, while an Assert ranks as Error and is printed to stderr.
        if (m_level == Level::None || Importance(entry.type) < m_level) return;
        FILE* out = Importance(entry.type) == Level::Error ? stderr : stdout;
        std::fprintf(out, "[%s] %s\n", LogTypeName(entry.type), entry.message.c_str());
        if (!entry.stackTrace.empty()) std::fprintf(out, "%s\n", entry.stackTrace.c_str());
        // Output to a pipe or file is buffered, so without this the last lines before a crash
        // could be lost.
        std::fflush(out);
    });
}

StdoutLogSink::~StdoutLogSink() { EngineLog::Instance().RemoveListener(m_id); }

} // namespace tilehost::engine
