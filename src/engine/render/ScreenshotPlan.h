#pragma once
// Which frames become PNG files: single frames by number (`--screenshot FRAME:FILE`, repeatable)
// and every Nth frame into a folder (`--screenshot-every N --screenshot-dir DIR`). Frames count
// from 1, the first frame a run steps.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tilehost::engine {

class ScreenshotPlan {
  public:
    // "FRAME:FILE" with FRAME a whole number from 1; throws tilehost::Error naming `text` otherwise.
    void AddFrame(const std::string& text);
    void AddFrame(std::int64_t frame, std::filesystem::path file);
    // Every `every` frames (every > 0) into `dir` as frame-000120.png.
    void SetEvery(std::int64_t every, std::filesystem::path dir);

    bool IsEmpty() const { return m_frames.empty() && m_every == 0; }
    bool Wants(std::int64_t frame) const;
    // The files frame `frame` is written to (none when it is not wanted).
    std::vector<std::filesystem::path> FilesFor(std::int64_t frame) const;

  private:
    struct Shot {
        std::int64_t frame;
        std::filesystem::path file;
    };
    std::vector<Shot> m_frames;
    std::int64_t m_every = 0;
    std::filesystem::path m_dir;
};

} // namespace tilehost::engine
