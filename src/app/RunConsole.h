#pragma once
// What `tilehost run` shows of the engine log: entries at the chosen level, each error once
// (an error raised every frame would drown everything else; its repeats are counted), and the
// count of script errors for the report and the exit status. The engine log itself keeps every
// entry for its other listeners.
#include "engine/core/Log.h"

#include <cstdio>
#include <map>
#include <string>

namespace tilehost::app {

class RunConsole {
  public:
    explicit RunConsole(engine::StdoutLogSink::Level level);
    ~RunConsole();
    RunConsole(const RunConsole&) = delete;
    RunConsole& operator=(const RunConsole&) = delete;

    // Errors, asserts and exceptions written to the engine log so far.
    long long ErrorCount() const { return m_errors; }

    // After a reload the same error is news again.
    void ShowErrorsAgain() { m_seen.clear(); }

    // "script errors: 3 (1 distinct)" and each error that repeated, with its count.
    void PrintErrorSummary(std::FILE* out) const;

  private:
    void Show(const engine::LogEntry& entry);

    engine::StdoutLogSink::Level m_level;
    engine::EngineLog::ListenerId m_id;
    long long m_errors = 0;
    std::map<std::string, long long> m_seen;    // since the last reload, by message and trace
    std::map<std::string, long long> m_repeats; // first line -> times seen, over the whole run
};

} // namespace tilehost::app
