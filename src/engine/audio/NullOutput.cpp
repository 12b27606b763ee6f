/*
 * Consumes the mix at real-time pace on a thread of its own and throws it away, so sources advance
 * and end as they would with a real device. The thread starts with the object and is joined in the
 * destructor, so the mixer has to outlive the output.
 */
#include "engine/audio/AudioOutput.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tilehost::engine {

namespace {

// Wakes every 10 ms and mixes as many frames as real time has passed since it started.
class NullOutput final : public AudioOutput {
  public:
    explicit NullOutput(AudioMixer& mixer) : m_mixer(mixer)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~NullOutput() override
    {
        {
            std::lock_guard lock(m_lock);
            // Set under the lock, so the thread cannot miss the wake-up between testing the flag
            // and going to sleep.
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    const char* Kind() const override { return "null"; }

  private:
    void Run()
    {
        using Clock = std::chrono::steady_clock;
        std::vector<float> block(static_cast<std::size_t>(kBlockFrames) * AudioMixer::kChannels);
        const auto start = Clock::now();
        std::int64_t mixed = 0;
        std::unique_lock lock(m_lock);
        // A timeout returns false and mixes; a stop returns true and leaves the loop.
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_stop; })) {
            lock.unlock();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            // Counted from the start, so a late wake-up is made good: 25 ms at 48000 Hz is 1200
            // frames, mixed as 1024 and 176.
            const auto target = static_cast<std::int64_t>(seconds * m_mixer.OutputRate());
            while (mixed < target) {
                const int count = static_cast<int>(std::min<std::int64_t>(kBlockFrames, target - mixed));
                m_mixer.Mix(block.data(), count);
                mixed += count;
            }
            lock.lock();
        }
    }

    static constexpr int kBlockFrames = 1024;
    AudioMixer& m_mixer;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace

std::unique_ptr<AudioOutput> MakeNullOutput(AudioMixer& mixer)
{
    return std::make_unique<NullOutput>(mixer);
}

} // namespace tilehost::engine
