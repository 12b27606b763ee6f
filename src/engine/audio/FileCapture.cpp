/*
 * Plays a sound file as if it were a microphone. The whole file is read and mixed to mono at
 * construction; Open rewinds it and sets the delivery rate. Advance only works out how many frames
 * are due by now, and Take produces them, stepping through the file at the ratio of the two rates.
 */
#include "engine/audio/CaptureDevice.h"

#include "engine/core/Error.h"

#include <sndfile.h>

#include <cmath>
#include <filesystem>

namespace tilehost::engine {

namespace {

// A microphone file longer than this is refused rather than read whole.
constexpr sf_count_t kMaxFrames = sf_count_t{48000} * 60 * 30;

std::vector<float> ReadMono(const std::string& path, int& rate)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        throw Error("cannot read the microphone file '" + path + "': " + sf_strerror(nullptr));
    // Closes the file on every way out, including the throw below and a failed allocation.
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{file};
    // Checked before the buffer is sized from these values; at least one channel also keeps the
    // averaging below from dividing by zero.
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0 || info.frames > kMaxFrames)
        throw Error("the microphone file '" + path + "' has an unusable layout (" +
                    std::to_string(info.channels) + " channels, " + std::to_string(info.samplerate) +
                    " Hz, " + std::to_string(info.frames) + " frames)");
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames) * info.channels);
    const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
    // Sized by what was really read, which can be less than the header promised.
    std::vector<float> mono(static_cast<std::size_t>(read));
    for (sf_count_t i = 0; i < read; ++i) {
        float sum = 0;
        for (int c = 0; c < info.channels; ++c)
            sum += interleaved[static_cast<std::size_t>(i * info.channels + c)];
        mono[static_cast<std::size_t>(i)] = sum / static_cast<float>(info.channels);
    }
    rate = info.samplerate;
    return mono;
}

class FileCapture final : public CaptureDevice {
  public:
    FileCapture(const std::string& path, bool loop) : m_loop(loop)
    {
        m_samples = ReadMono(path, m_fileRate);
        m_name = "file:" + std::filesystem::path(path).filename().string();
    }

    const std::string& Name() const override { return m_name; }

    void Open(int frequency) override
    {
        if (frequency < 1)
            throw Error("microphone frequency must be positive, got " + std::to_string(frequency));
        m_rate = frequency;
        m_open = true;
        m_seconds = 0;
        m_delivered = 0;
        m_readPosition = 0;
        // At 16000 Hz this is 160 frames, ready for a Take that comes before any Advance.
        m_due = m_rate / 100; // the first period, at once
    }

    void Close() override { m_open = false; }

    void Advance(double seconds) override
    {
        if (!m_open || !(seconds > 0)) return;
        m_seconds += seconds;
        // Taken from the total time so that rounding does not build up, with the first period kept
        // on top: at 16000 Hz, 0.5 s gives 8000 + 160 = 8160 frames due since Open.
        m_due = static_cast<std::int64_t>(std::llround(m_seconds * m_rate)) + m_rate / 100;
    }

    void Take(std::vector<float>& into) override
    {
        if (!m_open) return;
        // File frames per delivered frame: a 48000 Hz file recorded at 16000 Hz steps by 3, a
        // 22050 Hz file at 44100 Hz by 0.5.
        const double step = static_cast<double>(m_fileRate) / m_rate;
        const auto length = static_cast<double>(m_samples.size());
        for (; m_delivered < m_due; ++m_delivered) {
            // The remainder keeps the fraction across the seam: with 100 frames, position 100.5
            // becomes 0.5. An empty file skips this, as a remainder by zero is not a number, and
            // delivers silence.
            if (m_readPosition >= length && m_loop && length > 0)
                m_readPosition = std::fmod(m_readPosition, length);
            into.push_back(m_readPosition < length ? Sample(m_readPosition) : 0.0f);
            m_readPosition += step;
        }
    }

  private:
    // Needs a position below the sample count. Position 2.25 gives three quarters of frame 2 and
    // one quarter of frame 3; the last frame blends into frame 0 when looping, else into itself.
    float Sample(double position) const
    {
        const auto index = static_cast<std::size_t>(position);
        const auto frac = static_cast<float>(position - static_cast<double>(index));
        const std::size_t next = index + 1 < m_samples.size() ? index + 1 : (m_loop ? 0 : index);
        return m_samples[index] + (m_samples[next] - m_samples[index]) * frac;
    }

    std::string m_name;
    std::vector<float> m_samples;
    int m_fileRate = 0;
    bool m_loop;
    bool m_open = false;
    int m_rate = 0;
    double m_seconds = 0;
    std::int64_t m_due = 0;
    std::int64_t m_delivered = 0;
    double m_readPosition = 0;
};

} // namespace

std::unique_ptr<CaptureDevice> OpenFileCapture(const std::string& path, bool loop)
{
    return std::make_unique<FileCapture>(path, loop);
}

} // namespace tilehost::engine
