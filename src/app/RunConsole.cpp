/*
 * Prints engine log entries to the terminal and counts the errors among them. A listener
 * registered for the object's lifetime passes each entry to Show. One map, by message and trace,
 * decides what is printed and can be cleared; the other, by first line, is kept for the summary.
 */
#include "app/RunConsole.h"

namespace tilehost::app {

using engine::LogType;
using Level = engine::StdoutLogSink::Level;

namespace {
bool IsError(LogType type)
{
    return type == LogType::Error || type == LogType::Assert || type == LogType::Exception;
}

Level Importance(LogType type)
{
    if (type == LogType::Log) return Level::Log;
    if (type == LogType::Warning) return Level::Warning;
    return Level::Error;
}

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}
} // namespace

RunConsole::RunConsole(Level level) : m_level(level)
{
    m_id = engine::EngineLog::Instance().AddListener([this](const engine::LogEntry& entry) { Show(entry); });
}

RunConsole::~RunConsole()
{
    engine::EngineLog::Instance().RemoveListener(m_id);
}

void RunConsole::Show(const engine::LogEntry& entry)
{
    const bool error = IsError(entry.type);
    if (error) {
        ++m_errors;
        // A new key starts at zero. The first sighting is printed in full, the second as a short
        // notice, and later ones are only counted.
        long long& seen = m_seen[entry.message + '\n' + entry.stackTrace];
        ++m_repeats[FirstLine(entry.message)];
        if (++seen > 1) {
            if (seen == 2 && m_level != Level::None)
                std::fprintf(stderr, "[%s] repeating: %s (further repeats are counted, not shown)\n",
                             engine::LogTypeName(entry.type), FirstLine(entry.message).c_str());
            return;
        }
    }
    // Errors are counted before this filter, so they still reach ErrorCount when the level is
    // None.
    if (m_level == Level::None || Importance(entry.type) < m_level) return;
    std::FILE* out = error ? stderr : stdout;
    std::fprintf(out, "[%s] %s\n", engine::LogTypeName(entry.type), entry.message.c_str());
    if (!entry.stackTrace.empty()) std::fprintf(out, "%s\n", entry.stackTrace.c_str());
    std::fflush(out);
}

void RunConsole::PrintErrorSummary(std::FILE* out) const
{
    // Distinct means distinct first lines: one message raised with two different traces counts as
    // one.
    std::fprintf(out, "script errors: %lld (%zu distinct)\n", m_errors, m_repeats.size());
    for (const auto& [line, count] : m_repeats)
        if (count > 1) std::fprintf(out, "  %lld times: %s\n", count, line.c_str());
}

} // namespace tilehost::app
