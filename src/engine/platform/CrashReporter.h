#pragma once
// The crash reporter that stands in for a phone's crash-reporting SDK, with the same set-up
// steps: defaults (channel, version, user, start delay), debug mode, initialisation with an
// application id, the level from which log entries are reported, whether to quit after a
// report, the handler of uncaught errors, and the user id. Reports go to a folder on disk:
//   - fatal signals and std::terminate: a crash dump, turned into a report at the next start
//     (FatalSignals.h, CrashDump.h);
//   - engine log entries at or above the report level, once the uncaught-error handler is in:
//     appended to "errors-<time>-<pid>.txt" (at most kMaxRecordedErrors per run).
// Main thread, like the engine log's listeners.
#include "engine/core/Log.h"
#include "engine/platform/CrashDump.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tilehost::engine {

class CrashReporter {
  public:
    static constexpr int kMaxRecordedErrors = 1000;
    // The reports' folder under the persistent data folder.
    static constexpr const char* kFolderName = "crashes";

    struct Defaults {
        std::string channel;
        std::string version;
        std::string user;
        double startDelaySeconds = 0; // entries logged earlier after Init are not reported
    };

    struct RecordedError {
        LogType type;
        std::string message;
        std::string stackTrace;
    };

    static CrashReporter& Instance();

    // Where reports go: arms the fatal-signal handlers there and returns the reports an earlier
    // run left (its dumps are turned into reports first). Again with another folder moves there.
    std::vector<CrashReportFile> Open(const std::filesystem::path& folder);
    bool IsOpen() const { return !m_folder.empty(); }
    const std::filesystem::path& Folder() const { return m_folder; }
    // Disarms the handlers and stops recording; the reports stay.
    void Close();

    void SetDefaults(Defaults defaults);
    void SetDebugMode(bool debug) { m_debug = debug; }
    // Throws tilehost::Error for an empty id. Without an open folder errors are kept in memory.
    void Init(const std::string& appId);
    // Entries of this importance or more are reported (exception > error > assert > warning > log).
    void SetReportLevel(LogType level) { m_level = level; }
    // After reporting an error, ask the application to quit (through the quit callback).
    void SetQuitAfterReport(bool quit) { m_quitAfterReport = quit; }
    void SetQuitCallback(std::function<void()> quit) { m_quit = std::move(quit); }
    // From now on, entries of the engine log at or above the report level are recorded.
    void InstallUncaughtErrorHandler();
    void SetUserId(const std::string& user);

    bool IsInitialised() const { return !m_appId.empty(); }
    const std::string& AppId() const { return m_appId; }
    const Defaults& GetDefaults() const { return m_defaults; }
    bool DebugMode() const { return m_debug; }
    LogType ReportLevel() const { return m_level; }
    bool QuitAfterReport() const { return m_quitAfterReport; }
    const std::vector<RecordedError>& RecordedErrors() const { return m_recorded; }

    // Everything back to the first state (tests).
    void Reset();

  private:
    CrashReporter() = default;
    void OnLogEntry(const LogEntry& entry);
    void AppendToErrorFile(const LogEntry& entry);
    void UpdateDumpHeader();
    void DebugLine(const std::string& text) const;

    std::filesystem::path m_folder;
    std::filesystem::path m_errorFile;
    Defaults m_defaults;
    std::string m_appId;
    bool m_debug = false;
    LogType m_level = LogType::Exception;
    bool m_quitAfterReport = true;
    std::function<void()> m_quit;
    EngineLog::ListenerId m_listener = 0;
    std::chrono::steady_clock::time_point m_reportFrom{};
    std::vector<RecordedError> m_recorded;
    bool m_inEntry = false;
};

} // namespace tilehost::engine
