// Mixing 32 playing voices at 48 kHz stereo: one second of audio, in device-sized blocks,
// against a plain loop that sums the same 32 buffers with their volumes. "ratio" is plain loop
// time / mixer time; "realtime_factor" is seconds of audio mixed per second of work.
#include "RateReport.h"
#include "engine/audio/AudioMixer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace tilehost::engine {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 48000;
constexpr int kVoices = 32;
constexpr int kBlock = 1024;

std::vector<float> Noise(std::size_t count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-0.05f, 0.05f);
    std::vector<float> samples(count);
    for (float& s : samples)
        s = value(rng);
    return samples;
}

void Mix32(benchmark::State& state)
{
    const int clipRate = static_cast<int>(state.range(0)); // 48000: no resampling
    AudioMixer mixer(kRate);
    std::vector<std::vector<float>> buffers;
    std::vector<float> volumes;
    for (int v = 0; v < kVoices; ++v) {
        buffers.push_back(Noise(static_cast<std::size_t>(clipRate) * 2 * 2, static_cast<unsigned>(v)));
        volumes.push_back(0.2f + 0.02f * static_cast<float>(v));
        auto status = std::make_shared<SourceStatus>();
        const SourceId id = mixer.AddSource(status);
        MixerCommand params;
        params.kind = MixerCommand::Kind::Params;
        params.source = id;
        params.params = {volumes.back(), 1, true, false};
        mixer.Send(params);
        MixerCommand play;
        play.kind = MixerCommand::Kind::Play;
        play.source = id;
        play.pcm = PcmView::Of(buffers.back(), 2, clipRate);
        mixer.Send(play);
    }
    std::vector<float> out(static_cast<std::size_t>(kBlock) * 2);
    mixer.Mix(out.data(), kBlock); // commands applied before timing
    const std::size_t clipFloats = buffers[0].size();
    std::size_t plainPosition = 0;
    double oursSeconds = 0, plainSeconds = 0, audioSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int done = 0; done < kRate; done += kBlock)
            mixer.Mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        const auto t1 = Clock::now();
        for (int done = 0; done < kRate; done += kBlock) {
            std::fill(out.begin(), out.end(), 0.0f);
            if (plainPosition + out.size() > clipFloats) plainPosition = 0;
            for (int v = 0; v < kVoices; ++v) {
                const float* src = buffers[static_cast<std::size_t>(v)].data() + plainPosition;
                const float volume = volumes[static_cast<std::size_t>(v)];
                for (std::size_t i = 0; i < out.size(); ++i)
                    out[i] += src[i] * volume;
            }
            plainPosition += out.size();
        }
        benchmark::DoNotOptimize(out.data());
        const auto t2 = Clock::now();
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        audioSeconds += 1.0;
    }
    ReportRates(state, plainSeconds, oursSeconds, audioSeconds * kRate, "frames_per_s");
    state.counters["realtime_factor"] = audioSeconds / oursSeconds;
}

// 48000: clips at the output rate (the plain loop's case); 44100: every voice resampled.
BENCHMARK(Mix32)->Arg(48000)->Arg(44100)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tilehost::engine
