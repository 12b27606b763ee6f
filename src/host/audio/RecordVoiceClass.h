#pragma once
// Voice messages: recorded from the default microphone at 8800 Hz into a looping clip, trimmed
// to what was captured and saved as 16-bit WAV data under "recordFile<uid>.mp3" (the name the
// stored files and the peers that fetch them use). Main thread.
#include <memory>
#include <string>

namespace tilehost::engine {
class AudioClip;
}

namespace tilehost::host {

class RecordVoiceClass {
  public:
    static constexpr const char* RecordFileName = "recordFile{0}.mp3";
    static constexpr const char* microphoneName = ""; // the default microphone, always
    static constexpr int kFrequency = 8800;
    // How long StartRecord waits for the microphone's first frame, in seconds.
    static double firstFrameTimeout;

    // The microphone clip of the current recording; after a saved stop, the trimmed clip.
    std::shared_ptr<engine::AudioClip> redioclip;

    // False when there is no microphone, or (with a warning) when it delivers nothing within
    // firstFrameTimeout. Otherwise recording into a clip of maxRecordTime seconds, and true.
    bool StartRecord(int maxRecordTime);
    // 0 when not recording; otherwise ends the capture and, with isSave, saves the captured
    // frames to recordLoclPath/recordFile<uid>.mp3 and returns their length in seconds. A
    // recording that captured nothing saves nothing (a warning says so) and returns 0.
    float StopRecord(int uid, const std::string& recordLoclPath, bool isSave);
    // Deletes the folder with everything in it, when it exists and lies inside the persistent
    // or application data folder; the data folders themselves and the update folder (and what
    // is in it) are refused with a warning.
    void ClearClipCache(const std::string& recordLoclPath);
};

} // namespace tilehost::host
