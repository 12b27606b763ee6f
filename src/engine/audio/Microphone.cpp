/*
 * Records the capture device into a fixed buffer. Start opens the device and clears the buffer,
 * Pull moves captured frames in at m_position, and End or a full non-looping buffer closes the
 * device. The buffer outlives the recording, so Recorded still works after either.
 */
#include "engine/audio/Microphone.h"

#include "engine/assets/AudioClip.h"
#include "engine/core/Error.h"

#include <algorithm>

namespace tilehost::engine {

Microphone::Microphone(std::unique_ptr<CaptureDevice> device) : m_device(std::move(device)) {}

Microphone::~Microphone()
{
    if (m_recording) m_device->Close();
}

std::vector<std::string> Microphone::Devices() const
{
    if (!m_device) return {};
    return {m_device->Name()};
}

bool Microphone::Matches(const std::string& device) const
{
    // False for every name when there is no device, which is what lets the callers use m_device
    // without checking it again.
    return m_device && (device.empty() || device == m_device->Name());
}

bool Microphone::Start(const std::string& device, bool loop, int lengthSeconds, int frequency)
{
    if (lengthSeconds < 1 || lengthSeconds > kMaxLengthSeconds)
        throw Error("a recording must last 1.." + std::to_string(kMaxLengthSeconds) + " seconds, got " +
                    std::to_string(lengthSeconds));
    if (frequency < 1000 || frequency > kMaxFrequency)
        throw Error("a recording's frequency must be 1000.." + std::to_string(kMaxFrequency) + " Hz, got " +
                    std::to_string(frequency));
    if (!Matches(device)) return false;
    if (m_recording) End(device);
    // Opened before the buffer is touched: if this throws, the previous samples are still there
    // and nothing is recording.
    m_device->Open(frequency);
    m_buffer.assign(static_cast<std::size_t>(lengthSeconds) * static_cast<std::size_t>(frequency), 0.0f);
    m_incoming.clear();
    m_frequency = frequency;
    m_loop = loop;
    m_position = 0;
    m_recording = true;
    return true;
}

void Microphone::End(const std::string& device)
{
    if (!m_recording || !Matches(device)) return;
    // Fetches the last captured frames while the device is still open, since a closed one delivers
    // none.
    Pull();
    m_device->Close();
    m_recording = false;
    m_position = 0;
}

bool Microphone::IsRecording(const std::string& device) const
{
    return m_recording && Matches(device);
}

int Microphone::GetPosition(const std::string& device)
{
    if (!IsRecording(device)) return 0;
    // Brings in what arrived since the frame's own pull. This can fill a non-looping buffer and
    // end the recording, and the position returned is then the buffer's length.
    Pull();
    return m_position;
}

void Microphone::Advance(double seconds)
{
    if (!m_recording) return;
    m_device->Advance(seconds);
    Pull();
}

void Microphone::Pull()
{
    if (!m_recording) return;
    m_incoming.clear();
    m_device->Take(m_incoming);
    // Fits an int, as the largest buffer is 3600 × 192000 = 691,200,000 frames.
    const auto length = static_cast<int>(m_buffer.size());
    std::size_t next = 0;
    while (next < m_incoming.size() && m_recording) {
        const int count =
            static_cast<int>(std::min<std::size_t>(m_incoming.size() - next, length - m_position));
        std::copy_n(m_incoming.begin() + static_cast<std::ptrdiff_t>(next), count,
                    m_buffer.begin() + m_position);
        next += static_cast<std::size_t>(count);
        m_position += count;
        // With a length of 16000, position 15900 and 300 new frames, 100 are copied first. A loop
        // wraps and puts the other 200 at the start; otherwise the recording ends and they are
        // dropped.
        if (m_position < length) continue;
        if (m_loop) {
            m_position = 0;
        } else { // full: the recording ends, as a device does at the end of a non-looping buffer
            m_device->Close();
            m_recording = false;
        }
    }
}

std::shared_ptr<AudioClip> Microphone::Recorded(const std::string& name) const
{
    if (m_buffer.empty()) return nullptr;
    return AudioClip::Create(name, m_buffer, 1, m_frequency);
}

} // namespace tilehost::engine
