#pragma once
// Writes stereo float frames to a WAV file (32-bit float, so the file holds exactly what was
// mixed). The header is complete after every block, so a run that is killed leaves a file
// that reads back up to its last block.
#include <sndfile.h>

#include <string>

namespace tilehost::engine {

class MixRecorder {
  public:
    // Throws tilehost::Error naming the path when it cannot be created.
    MixRecorder(const std::string& path, int rate, int channels);
    ~MixRecorder();
    MixRecorder(const MixRecorder&) = delete;
    MixRecorder& operator=(const MixRecorder&) = delete;

    void Write(const float* frames, int count);

  private:
    std::string m_path;
    SNDFILE* m_file = nullptr;
};

} // namespace tilehost::engine
