/*
 * Mixes on the caller's thread, exactly as much audio as the time passed to Advance. The block
 * goes to the sink, if there is one, and is then reused, so a sink must copy what it wants to
 * keep.
 */
#include "engine/audio/AudioOutput.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tilehost::engine {

namespace {

class ClockedOutput final : public AudioOutput {
  public:
    ClockedOutput(AudioMixer& mixer, MixSink sink) : m_mixer(mixer), m_sink(std::move(sink))
    {
        m_block.resize(static_cast<std::size_t>(kBlockFrames) * AudioMixer::kChannels);
    }

    const char* Kind() const override { return "clock"; }

    void Advance(double seconds) override
    {
        if (!(seconds > 0)) return;
        m_seconds += seconds;
        // Rounding the running total keeps errors from adding up: at 48000 Hz, steps of 1/144 s
        // reach 333, 667 and 1000, so 333, 334 and 333 frames are mixed.
        const auto target = static_cast<std::int64_t>(std::llround(m_seconds * m_mixer.OutputRate()));
        while (m_mixed < target) {
            const int count = static_cast<int>(std::min<std::int64_t>(kBlockFrames, target - m_mixed));
            m_mixer.Mix(m_block.data(), count);
            if (m_sink) m_sink(m_block.data(), count);
            m_mixed += count;
        }
    }

  private:
    static constexpr int kBlockFrames = 4096;
    AudioMixer& m_mixer;
    MixSink m_sink;
    std::vector<float> m_block;
    double m_seconds = 0;
    std::int64_t m_mixed = 0;
};

} // namespace

std::unique_ptr<AudioOutput> MakeClockedOutput(AudioMixer& mixer, MixSink sink)
{
    return std::make_unique<ClockedOutput>(mixer, std::move(sink));
}

} // namespace tilehost::engine
