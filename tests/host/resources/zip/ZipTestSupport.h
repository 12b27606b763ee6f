#pragma once
// Shared fixtures of the zip tests: temporary folders, files, recording callbacks, log capture and
// the outside tools (Info-ZIP, Python's zipfile) used as independent peers.
#include "engine/core/Log.h"
#include "host/resources/zip/ZipUtility.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zipt {

namespace fs = std::filesystem;
using namespace tilehost::host;

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
  public:
    TempDir()
    {
        std::random_device seed;
        m_path =
            fs::temp_directory_path() / ("tilehost-zip-" + std::to_string(seed()) + std::to_string(seed()));
        fs::create_directories(m_path);
    }
    ~TempDir()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& Path() const { return m_path; }
    std::string operator/(const std::string& rel) const { return (m_path / rel).string(); }

  private:
    fs::path m_path;
};

inline void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> ReadBytes(const fs::path& path)
{
    std::string text = ReadFile(path);
    return {text.begin(), text.end()};
}

// Incompressible bytes, the same for the same seed.
inline std::string RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(random() & 0xff);
    return bytes;
}

// Every regular file below `root`, as relative path -> contents.
inline std::map<std::string, std::string> Tree(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = ReadFile(entry.path());
    return files;
}

struct CommandResult {
    int status = -1;
    std::string output;
};

// Runs a shell command (stderr joined to stdout). Only ever given paths of our temporary folders.
inline CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Runs a Python program with Debian's interpreter (it has zipfile and nothing to install).
inline CommandResult Python(const TempDir& dir, const std::string& program)
{
    fs::path script = dir.Path() / "script.py";
    WriteFile(script, program);
    return RunCommand(std::string(TILEHOST_PYTHON) + " '" + script.string() + "'");
}

struct RecordingZip : ZipCallback {
    std::vector<std::string> events;
    std::vector<bool> finished;
    std::set<std::string> veto;
    bool OnPreZip(const ZipEntry& e) override
    {
        events.push_back("pre " + e.Name);
        return !veto.count(e.Name);
    }
    void OnPostZip(const ZipEntry& e) override { events.push_back("post " + e.Name); }
    void OnFinished(bool result) override { finished.push_back(result); }
};

struct RecordingUnzip : UnzipCallback {
    std::vector<std::string> events;
    std::vector<bool> finished;
    std::vector<ZipEntry> seen;
    std::set<std::string> veto;
    bool OnPreUnzip(const ZipEntry& e) override
    {
        events.push_back("pre " + e.Name);
        seen.push_back(e);
        return !veto.count(e.Name);
    }
    void OnPostUnzip(const ZipEntry& e) override { events.push_back("post " + e.Name); }
    void OnFinished(bool result) override { finished.push_back(result); }
};

// Collects what is written to the engine log while it lives.
class LogCapture {
  public:
    LogCapture()
    {
        auto& log = tilehost::engine::EngineLog::Instance();
        log.SetMainThread(std::this_thread::get_id());
        m_id = log.AddListener([this](const tilehost::engine::LogEntry& e) { entries.push_back(e); });
    }
    ~LogCapture() { tilehost::engine::EngineLog::Instance().RemoveListener(m_id); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Has(tilehost::engine::LogType type, const std::string& part) const
    {
        for (const auto& e : entries)
            if (e.type == type && e.message.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<tilehost::engine::LogEntry> entries;

  private:
    tilehost::engine::EngineLog::ListenerId m_id;
};

} // namespace zipt
