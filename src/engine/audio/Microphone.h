#pragma once
// The microphone: one capture device (or none), recorded into a buffer of a fixed length that
// either wraps around (loop) or ends the recording when full. Main thread only; what the
// device captured reaches the buffer once per frame and whenever the position is asked for.
//
// Clips are immutable, so the recording is read as a clip made of the buffer's current
// samples (Recorded()).
#include "engine/audio/CaptureDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace tilehost::engine {

class AudioClip;

class Microphone {
  public:
    static constexpr int kMaxLengthSeconds = 3600;
    static constexpr int kMaxFrequency = 192000;

    explicit Microphone(std::unique_ptr<CaptureDevice> device = nullptr);
    ~Microphone();

    // The device names; empty when there is no microphone.
    std::vector<std::string> Devices() const;
    bool HasDevice() const { return m_device != nullptr; }

    // `device` empty means the default (the only one). Starts a new recording of `lengthSeconds`
    // × `frequency` mono frames. Returns false, recording nothing, when there is no such device.
    // Throws tilehost::Error for a length outside 1..kMaxLengthSeconds or a frequency outside
    // 1000..kMaxFrequency, and when the device fails to open.
    bool Start(const std::string& device, bool loop, int lengthSeconds, int frequency);
    void End(const std::string& device);
    bool IsRecording(const std::string& device) const;
    // The frame the next captured sample goes to (0 when not recording).
    int GetPosition(const std::string& device);

    // The recording buffer as a clip named `name`: every frame of it, captured or not yet.
    std::shared_ptr<AudioClip> Recorded(const std::string& name) const;
    int Frequency() const { return m_frequency; }

    // Once per frame from the audio system.
    void Advance(double seconds);

  private:
    bool Matches(const std::string& device) const;
    void Pull();

    std::unique_ptr<CaptureDevice> m_device;
    std::vector<float> m_buffer;
    std::vector<float> m_incoming;
    bool m_recording = false;
    bool m_loop = false;
    int m_frequency = 0;
    int m_position = 0;
};

} // namespace tilehost::engine
