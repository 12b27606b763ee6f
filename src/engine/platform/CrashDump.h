#pragma once
// Crash dumps left by FatalSignals, read at the next start: their frames are turned into function
// names (addr2line on each module of the recorded module map) and written as a report
// "crash-<time>-<pid>.txt" beside the dump, which then goes. A dump is outside input: every line
// is checked, and a damaged one still gives a report of what it holds.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tilehost::engine {

struct CrashFrame {
    std::uintptr_t address = 0;
    std::string function; // "??" when unknown
    std::string location; // "file:line", or module+offset
    std::string module;   // the file it is in; empty when unknown
};

struct CrashDump {
    int signal = 0;
    std::string signalName;
    std::uintptr_t faultAddress = 0;
    std::uintptr_t programCounter = 0;
    long long time = 0;
    long long pid = 0;
    std::vector<std::pair<std::string, std::string>> details; // header lines: app, user, reason, ...
    std::vector<CrashFrame> frames;                           // from the crashing function outwards

    // Throws tilehost::Error when the text is not a dump at all.
    static CrashDump Parse(const std::string& text);
    // The report a user reads.
    std::string ReportText() const;
};

// What an earlier run left in a crash folder.
struct CrashReportFile {
    std::filesystem::path path;
    std::string summary; // one line: "SIGSEGV in Foo() at 2026-12-25 01:40:00 UTC"
};

// Turns every finished dump (and the pending dump of a process that is gone) into a report,
// removes empty pending dumps, and lists the reports in the folder, oldest first.
std::vector<CrashReportFile> CollectCrashReports(const std::filesystem::path& folder);

} // namespace tilehost::engine
