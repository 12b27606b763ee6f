/*
 * Records the run's errors in memory and in a text file, and keeps the header of the fatal-signal
 * dump current. Log entries come through the listener that InstallUncaughtErrorHandler adds, and
 * OnLogEntry drops them until Init has run and its start delay has passed. Open and Init may come
 * in either order: errors recorded without a folder stay in memory only. Methods that change the
 * application id or the defaults rebuild the dump header at once, so that it is in place before a
 * crash.
 */
#include "engine/platform/CrashReporter.h"

#include "engine/core/Error.h"
#include "engine/platform/FatalSignals.h"

#include <ctime>
#include <fstream>

#include <unistd.h>

namespace tilehost::engine {

namespace {

// Gives the order of importance explicitly, so comparisons do not depend on the order of the
// enum's values.
int Rank(LogType type)
{
    switch (type) {
    case LogType::Log:
        return 0;
    case LogType::Warning:
        return 1;
    case LogType::Assert:
        return 2;
    case LogType::Error:
        return 3;
    case LogType::Exception:
        return 4;
    }
    return 0;
}

std::string NowText()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    char text[32] = "";
    if (::gmtime_r(&now, &utc)) std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

// Values go into one-line "key value" fields of the dump and the reports.
std::string OneLine(std::string text)
{
    // A line break in a user id, for example, would start a new header line, which
    // CrashDump::Parse would read as a key of its own.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

} // namespace

CrashReporter& CrashReporter::Instance()
{
    static CrashReporter reporter;
    return reporter;
}

std::vector<CrashReportFile> CrashReporter::Open(const std::filesystem::path& folder)
{
    // Earlier dumps are handled before the handlers are armed, and the members change only once
    // both calls have succeeded.
    auto reports = CollectCrashReports(folder);
    FatalSignals::Arm(folder);
    m_folder = folder;
    // The next error then starts a new file in this folder.
    m_errorFile.clear();
    UpdateDumpHeader();
    return reports;
}

void CrashReporter::Close()
{
    FatalSignals::Disarm();
    // Opening again does not bring the listener back; InstallUncaughtErrorHandler has to be called
    // once more. Recorded errors and the application id are kept.
    if (m_listener != 0) EngineLog::Instance().RemoveListener(m_listener);
    m_listener = 0;
    m_folder.clear();
}

void CrashReporter::SetDefaults(Defaults defaults)
{
    // Replaces the whole set, including a user id given earlier through SetUserId.
    m_defaults = std::move(defaults);
    UpdateDumpHeader();
}

void CrashReporter::Init(const std::string& appId)
{
    if (appId.empty()) throw Error("the crash reporter needs an application id");
    m_appId = appId;
    // The delay is read here, so SetDefaults must come before Init to affect it. A negative delay
    // counts as zero, and the steady clock ignores changes of the system time.
    m_reportFrom = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(std::max(0.0, m_defaults.startDelaySeconds)));
    UpdateDumpHeader();
    DebugLine("initialised for application " + appId +
              (IsOpen() ? ", reports in " + m_folder.string()
                        : ", without a folder: errors are kept in memory only"));
}

void CrashReporter::InstallUncaughtErrorHandler()
{
    // A second listener would record each entry twice.
    if (m_listener != 0) return;
    m_listener = EngineLog::Instance().AddListener([this](const LogEntry& entry) { OnLogEntry(entry); });
    DebugLine("uncaught-error handler installed");
}

void CrashReporter::SetUserId(const std::string& user)
{
    m_defaults.user = user;
    UpdateDumpHeader();
    DebugLine("user id " + user);
}

void CrashReporter::Reset()
{
    Close();
    m_defaults = {};
    m_appId.clear();
    m_debug = false;
    m_level = LogType::Exception;
    m_quitAfterReport = true;
    m_quit = nullptr;
    m_recorded.clear();
    m_errorFile.clear();
    FatalSignals::SetHeader({});
}

void CrashReporter::OnLogEntry(const LogEntry& entry)
{
    // The reporter's own lines (and anything logged while one entry is written) are not reported.
    if (m_inEntry || !IsInitialised() || Rank(entry.type) < Rank(m_level)) return;
    if (std::chrono::steady_clock::now() < m_reportFrom) return;
    if (static_cast<int>(m_recorded.size()) >= kMaxRecordedErrors) return;
    m_inEntry = true;
    // Clears the flag on every way out, exceptions included; left set, it would stop all further
    // recording.
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{m_inEntry};
    // Added before the file is written, because AppendToErrorFile uses the new count to recognise
    // the last entry.
    m_recorded.push_back({entry.type, entry.message, entry.stackTrace});
    if (IsOpen()) AppendToErrorFile(entry);
    DebugLine(std::string("recorded ") + LogTypeName(entry.type) + ": " + OneLine(entry.message));
    // Runs with the flag still set, so what the callback logs is not recorded.
    if (m_quitAfterReport && m_quit) m_quit();
}

void CrashReporter::AppendToErrorFile(const LogEntry& entry)
{
    // Created with the first error, so a run without errors leaves no file. The heading is kept to
    // one line because it becomes the summary at the next start.
    if (m_errorFile.empty()) {
        m_errorFile = m_folder / ("errors-" + std::to_string(std::time(nullptr)) + "-" +
                                  std::to_string(::getpid()) + ".txt");
        std::ofstream(m_errorFile, std::ios::app)
            << "tilehost error report: errors of " << OneLine(m_appId) << " from " << NowText() << "\n";
    }
    std::ofstream out(m_errorFile, std::ios::app);
    out << "[" << NowText() << "] " << LogTypeName(entry.type) << ": " << entry.message << "\n";
    if (!entry.stackTrace.empty()) out << entry.stackTrace << "\n";
    // True for the 1000th entry only, as OnLogEntry drops later ones.
    if (static_cast<int>(m_recorded.size()) == kMaxRecordedErrors)
        out << "(no further errors are recorded in this run)\n";
}

void CrashReporter::UpdateDumpHeader()
{
    // Each line has the "key value" form that CrashDump::Parse splits at the first space.
    std::string header = "app " + OneLine(m_appId.empty() ? "(not initialised)" : m_appId) + "\n";
    header += "version " + OneLine(m_defaults.version) + "\nchannel " + OneLine(m_defaults.channel) +
              "\nuser " + OneLine(m_defaults.user) + "\n";
    FatalSignals::SetHeader(header);
}

void CrashReporter::DebugLine(const std::string& text) const
{
    if (m_debug) LogInfo("[CrashReporter] " + text);
}

} // namespace tilehost::engine
