/*
 * Registers a listener with the process-wide engine log on construction and removes it on
 * destruction, so a test sees just the entries logged in between.
 */
#pragma once
// Collects what is written to the engine log while it lives (main thread).
#include "engine/core/Log.h"

#include <string>
#include <thread>
#include <vector>

namespace tilehost::host::test {

class LogCapture {
  public:
    LogCapture()
    {
        auto& log = engine::EngineLog::Instance();
        // The constructing thread becomes the log's main thread, so create the capture on the
        // thread that pumps messages.
        log.SetMainThread(std::this_thread::get_id());
        m_id = log.AddListener([this](const engine::LogEntry& e) { entries.push_back(e); });
    }
    ~LogCapture() { engine::EngineLog::Instance().RemoveListener(m_id); }
    // The registered listener holds this object's address, and a copy would remove the same id a
    // second time.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const auto& e : entries)
            out.push_back(e.message);
        return out;
    }

    std::vector<engine::LogEntry> entries;

  private:
    engine::EngineLog::ListenerId m_id;
};

} // namespace tilehost::host::test
