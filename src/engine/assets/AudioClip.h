#pragma once
// An audio clip: decoded PCM as float samples in -1..1, interleaved by channel, with its channel
// count and frequency. Clips are decoded from WAV, OGG/Vorbis, FLAC or MP3 bytes through
// libsndfile, or made from samples in code (voice recordings, generated sounds).
//
// `SampleCount()` counts sample frames (one sample per channel), as the length in seconds does;
// `Samples()` holds SampleCount() * Channels() floats.
#include "engine/assets/Asset.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tilehost::engine {

class AudioClip : public Asset {
  public:
    // Decoding stops with an error beyond this many floats (256 MiB; about 11 minutes of
    // 48 kHz stereo), so a lying or endless file cannot exhaust memory.
    static constexpr std::size_t kMaxSamples = std::size_t{1} << 26;
    static constexpr int kMaxChannels = 16;
    static constexpr int kMaxFrequency = 384000;

    // A clip holding `samples` (interleaved). Throws tilehost::Error for channels outside
    // 1..kMaxChannels, a frequency outside 1..kMaxFrequency, or a sample count that is not a
    // multiple of the channel count.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels,
                                             int frequency);
    // Decodes a sound file. Throws tilehost::Error naming `name` for bytes libsndfile does not
    // decode, or beyond the limits above.
    static std::shared_ptr<AudioClip> Decode(std::string name, std::span<const std::uint8_t> bytes);

    int Channels() const { return m_channels; }
    int Frequency() const { return m_frequency; }
    std::size_t SampleCount() const { return m_samples.size() / static_cast<std::size_t>(m_channels); }
    double Length() const { return static_cast<double>(SampleCount()) / m_frequency; }
    const std::vector<float>& Samples() const { return m_samples; }

  private:
    AudioClip(std::string name, std::vector<float> samples, int channels, int frequency);

    std::vector<float> m_samples;
    int m_channels;
    int m_frequency;
};

} // namespace tilehost::engine
