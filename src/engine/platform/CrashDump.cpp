/*
 * Turns the crash dumps found in a folder into readable text reports and lists the reports there.
 * CollectCrashReports picks dumps by name and passes each to ConvertDump, which has
 * CrashDump::Parse read it and ReportText lay it out. Parse walks the text line by line, and
 * AttachFrames then resolves the collected addresses against the collected module map. A report is
 * written under a temporary name, renamed, and only then is its dump removed, so an interruption
 * before that leaves the dump for the next start.
 */
#include "engine/platform/CrashDump.h"

#include "engine/core/Error.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/platform/FatalSignals.h"
#include "engine/platform/Symboliser.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <fstream>
#include <sstream>

#include <signal.h>
#include <unistd.h>

namespace tilehost::engine {

namespace fs = std::filesystem;

namespace {

// A JVM's module map is about a megabyte; anything far larger is not one of our dumps.
constexpr std::uintmax_t kMaxDumpSize = 64u << 20;
// Longer lines are cut to this length, not rejected; it holds for dump lines and for report
// summaries.
constexpr std::size_t kMaxLine = 8192;

// True only if the whole text is one number that fits T. In base 16 "0x1f" gives 31; the prefix is
// stripped because from_chars does not accept it. Empty text fails, and a value too large for T
// fails and leaves `out` unchanged. "12a" fails too, but has already stored 12.
template <class T> bool ParseNumber(std::string_view text, T& out, int base = 10)
{
    if (base == 16 && text.size() > 2 && text[0] == '0' && text[1] == 'x') text.remove_prefix(2);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string TimeText(long long seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    char text[32] = "unknown time";
    // gmtime_r returns null when the year does not fit, and the preset text stays. A four-digit
    // year takes 23 characters and the terminator.
    if (::gmtime_r(&t, &utc)) std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

std::string Hex(std::uintptr_t value)
{
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

// The C and C++ runtime's own libraries (where abort, raise and std::terminate run).
bool IsRuntimeLibrary(const std::string& module)
{
    const std::string name = fs::path(module).filename().string();
    // A match at position 0 is a starts-with test on the file name: "/usr/lib/libc.so.6" matches
    // "libc.so", while "libcurl.so.4" matches nothing. An empty module matches nothing either, so
    // a frame of unknown origin counts as the program's own.
    for (const char* prefix : {"libc.so", "libc-", "libstdc++.so", "libgcc_s.so", "ld-linux", "libpthread"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

// The unwound frames begin inside the signal handler; the crash itself starts at the frame that
// is the faulting instruction.
void AttachFrames(CrashDump& dump, const std::vector<std::uintptr_t>& raw,
                  const std::vector<ModuleMapping>& modules)
{
    // For raw frames h1, h2, pc, a, b the list starts at index 2 and gives pc, a, b. If the
    // program counter is not among them, it is put in front and all raw frames follow; if it is
    // also zero, the raw frames stand alone.
    std::size_t first = 0;
    const auto it = std::find(raw.begin(), raw.end(), dump.programCounter);
    std::vector<SymbolQuery> queries;
    if (it != raw.end()) {
        first = static_cast<std::size_t>(it - raw.begin());
    } else if (dump.programCounter != 0) {
        queries.push_back({dump.programCounter, true});
    }
    // The flag marks the faulting instruction alone; the frames outside it are return addresses.
    for (std::size_t i = first; i < raw.size(); ++i)
        queries.push_back({raw[i], i == first && it != raw.end()});
    // Results are matched to queries by index, so Symbolise has to return one for each query, in
    // the same order.
    const auto symbols = Symbolise(queries, modules);
    for (std::size_t i = 0; i < queries.size(); ++i)
        dump.frames.push_back(
            {queries[i].address, symbols[i].function, symbols[i].location, symbols[i].module});
}

bool IsAlive(long long pid)
{
    // Signal 0 delivers nothing and only tests whether the process exists; EPERM means it does but
    // belongs to another user. Zero and negative ids are refused first, because kill would address
    // process groups with them. A reused id counts as alive.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

void WriteFileAtomically(const fs::path& path, const std::string& text)
{
    // The temporary file lies in the same folder, so the rename stays on one file system and
    // replaces the target in one step.
    const fs::path part = path.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        // The flush brings out write errors such as a full disk before the rename can publish a
        // cut-off report. The block closes the stream first.
        if (!out.flush()) throw Error("cannot write '" + part.string() + "'");
    }
    fs::rename(part, path);
}

// A finished dump becomes its report; the dump goes once the report is written.
void ConvertDump(const fs::path& dumpPath, const fs::path& reportPath)
{
    std::string report;
    // Any failure to read or parse becomes the report's text, so a damaged dump is still used up
    // and does not come back at each start. A failure to write the report passes to the caller,
    // and the dump stays.
    try {
        // Checked before reading, so an oversized file is not loaded into memory.
        if (fs::file_size(dumpPath) > kMaxDumpSize) throw Error("larger than any crash dump");
        report = CrashDump::Parse(ReadFileText(dumpPath)).ReportText();
    } catch (const std::exception& e) {
        report = "tilehost crash report: damaged crash dump " + dumpPath.filename().string() + " (" +
                 e.what() + ")\n";
    }
    WriteFileAtomically(reportPath, report);
    fs::remove(dumpPath);
}

} // namespace

CrashDump CrashDump::Parse(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != "tilehost crash dump 1") throw Error("not a tilehost crash dump");
    CrashDump dump;
    // Lines belong to the header until a "frames" or "maps" line switches the section.
    enum class Section { Header, Frames, Maps } section = Section::Header;
    std::vector<std::uintptr_t> raw;
    std::vector<ModuleMapping> modules;
    while (std::getline(in, line)) {
        if (line.size() > kMaxLine) line.resize(kMaxLine);
        if (line == "frames") {
            section = Section::Frames;
        } else if (line == "maps") {
            section = Section::Maps;
        } else if (section == Section::Frames) {
            std::uintptr_t address = 0;
            // Lines that are not addresses are skipped, and so is everything after the first 1024
            // addresses.
            if (ParseNumber(line, address, 16) && raw.size() < 1024) raw.push_back(address);
        } else if (section == Section::Maps) {
            ModuleMapping m;
            if (ModuleMapping::Parse(line, m)) modules.push_back(std::move(m));
        } else {
            // Splits at the first space: "signal 11 SIGSEGV" gives the key "signal" and the value
            // "11 SIGSEGV", which is split again into 11 and the name. A line without a space is a
            // key with an empty value.
            const auto space = line.find(' ');
            const std::string key = line.substr(0, space);
            const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
            if (key == "signal") {
                const auto gap = value.find(' ');
                ParseNumber(std::string_view(value).substr(0, gap), dump.signal);
                dump.signalName = gap == std::string::npos ? "signal" : value.substr(gap + 1);
            } else if (key == "address") {
                ParseNumber(value, dump.faultAddress, 16);
            } else if (key == "pc") {
                ParseNumber(value, dump.programCounter, 16);
            } else if (key == "time") {
                ParseNumber(value, dump.time);
            } else if (key == "pid") {
                ParseNumber(value, dump.pid);
            } else if (key != "code" && !key.empty()) {
                // Unknown keys are kept in file order, so a new header line appears in the report
                // without a change here. "code" is left out.
                dump.details.emplace_back(key, value);
            }
        }
    }
    // Waits for the end of the text, since resolving the frames needs the whole module map.
    AttachFrames(dump, raw, modules);
    return dump;
}

std::string CrashDump::ReportText() const
{
    std::ostringstream out;
    // The summary names the first frame of the program itself (abort and raise are libc's), or the
    // reason std::terminate recorded.
    std::string where;
    for (const auto& [key, value] : details)
        if (key == "reason") where = ": " + value;
    const auto own = std::find_if(frames.begin(), frames.end(),
                                  [](const CrashFrame& f) { return !IsRuntimeLibrary(f.module); });
    // A recorded reason wins over a function name. After an abort, the frames in libc are passed
    // over and the first one outside the runtime libraries is named; if there is none, the summary
    // names no place.
    if (where.empty() && own != frames.end()) where = " in " + own->function;
    // Must stay the first line, because CollectCrashReports reads it back as the summary.
    out << "tilehost crash report: " << signalName << where << " at " << TimeText(time) << "\n";
    out << "signal: " << signal << " " << signalName << " (fault address " << Hex(faultAddress) << ")\n";
    out << "process: " << pid << "\n";
    for (const auto& [key, value] : details)
        out << key << ": " << value << "\n";
    out << "backtrace:\n";
    for (std::size_t i = 0; i < frames.size(); ++i)
        out << "  #" << i << " " << Hex(frames[i].address) << " " << frames[i].function << " at "
            << frames[i].location << "\n";
    return out.str();
}

std::vector<CrashReportFile> CollectCrashReports(const fs::path& folder)
{
    std::vector<CrashReportFile> reports;
    std::error_code ec;
    // A folder that does not exist yet gives an empty list, not an error.
    if (!fs::is_directory(folder, ec)) return reports;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != FatalSignals::kDumpExtension || !entry.is_regular_file(ec)) continue;
        // Caught for each file, so one unreadable dump is logged and the rest are still converted.
        try {
            if (name.rfind(FatalSignals::kPendingPrefix, 0) == 0) {
                // The dump a process opened in advance: empty after a clean end or a kill; with
                // content when it died while writing. Left alone while that process still runs.
                long long pid = 0;
                const std::string digits =
                    name.substr(std::char_traits<char>::length(FatalSignals::kPendingPrefix));
                // The digits up to the first dot are the process id. A name without a valid one is
                // left alone, as is this process's own dump.
                if (!ParseNumber(std::string_view(digits).substr(0, digits.find('.')), pid) ||
                    pid == ::getpid() || IsAlive(pid))
                    continue;
                if (entry.file_size() == 0) {
                    fs::remove(entry.path());
                    continue;
                }
                ConvertDump(entry.path(), folder / ("crash-unfinished-" + std::to_string(pid) + ".txt"));
            } else if (name.rfind("crash-", 0) == 0) {
                ConvertDump(entry.path(), folder / (entry.path().stem().string() + ".txt"));
            }
        } catch (const std::exception& e) {
            LogWarning("crash reports: cannot read '" + entry.path().string() + "': " + e.what());
        }
    }
    // A second pass, so the reports just written are listed with the older ones. It takes every
    // .txt file, including the error files CrashReporter writes to the same folder.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".txt" || !entry.is_regular_file(ec)) continue;
        std::ifstream in(entry.path());
        std::string first;
        std::getline(in, first);
        if (first.size() > kMaxLine) first.resize(kMaxLine);
        reports.push_back({entry.path(), first});
    }
    // Compares paths as text, so names with the same prefix and equally long times fall in time
    // order.
    std::sort(reports.begin(), reports.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return reports;
}

} // namespace tilehost::engine
