// WAV encode and decode of 60 s of 16-bit stereo at 44.1 kHz, against libsndfile writing and
// reading the same file in memory. "ratio" is libsndfile time / our time.
#include "RateReport.h"
#include "engine/assets/AudioClip.h"
#include "host/audio/WavUtility.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cstring>
#include <random>
#include <stdexcept>

namespace tilehost::host {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;
constexpr int kSeconds = 60;

// A growable in-memory file for libsndfile.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    // Byte offset at which the next Read or Write starts; both move it on by what they
    // transferred.
    sf_count_t position = 0;

    // The callbacks are static because libsndfile takes plain C function pointers; `self` is the
    // user pointer given to sf_open_virtual, here the MemoryFile.
    static sf_count_t Length(void* self)
    {
        return static_cast<sf_count_t>(static_cast<MemoryFile*>(self)->bytes.size());
    }
    static sf_count_t Seek(sf_count_t offset, int whence, void* self)
    {
        auto& f = *static_cast<MemoryFile*>(self);
        // Any whence other than SEEK_SET and SEEK_CUR counts from the end: in 100 bytes, an offset
        // of -10 with SEEK_END gives 90.
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f.position : Length(self);
        f.position = base + offset;
        return f.position;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* self)
    {
        auto& f = *static_cast<MemoryFile*>(self);
        // Cut to what is left: at position 96 of 100, a request for 10 yields 4 and the next one
        // 0. The max keeps the count from going negative when the position lies past the end.
        const sf_count_t n = std::max<sf_count_t>(0, std::min<sf_count_t>(count, Length(self) - f.position));
        std::memcpy(out, f.bytes.data() + f.position, static_cast<std::size_t>(n));
        f.position += n;
        return n;
    }
    static sf_count_t Write(const void* in, sf_count_t count, void* self)
    {
        auto& f = *static_cast<MemoryFile*>(self);
        // Grows only when the write passes the end, so seeking back and writing replaces bytes in
        // place, as libsndfile does to complete the WAV header. With 44 bytes, 10 written at
        // position 40 make the file 50 long.
        if (f.position + count > Length(self)) f.bytes.resize(static_cast<std::size_t>(f.position + count));
        std::memcpy(f.bytes.data() + f.position, in, static_cast<std::size_t>(count));
        f.position += count;
        return count;
    }
    static sf_count_t Tell(void* self) { return static_cast<MemoryFile*>(self)->position; }
};

// The order is that of SF_VIRTUAL_IO's members: length, seek, read, write, tell. It holds no state
// of its own, so the encoder and the decoder can share it.
SF_VIRTUAL_IO g_io{MemoryFile::Length, MemoryFile::Seek, MemoryFile::Read, MemoryFile::Write,
                   MemoryFile::Tell};

std::vector<std::uint8_t> SndfileEncode(const std::vector<float>& samples)
{
    MemoryFile file;
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open_virtual(&g_io, SFM_WRITE, &info, &file);
    if (sf == nullptr) throw std::runtime_error(sf_strerror(nullptr));
    // Counted in frames, one sample for each of the two channels, hence half the number of floats.
    sf_writef_float(sf, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
    // Closing completes the header through the Write callback, so it must come before the bytes
    // are taken and while `file` is alive.
    sf_close(sf);
    // The move is spelled out because a member of a local is not moved from implicitly.
    return std::move(file.bytes);
}

std::vector<float> SndfileDecode(const std::vector<std::uint8_t>& bytes)
{
    MemoryFile file{bytes, 0};
    // Left zeroed for reading: opening fills it from the WAV header, and the buffer below is sized
    // from its frames and channels.
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&g_io, SFM_READ, &info, &file);
    if (sf == nullptr) throw std::runtime_error(sf_strerror(nullptr));
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(sf, samples.data(), info.frames);
    sf_close(sf);
    return samples;
}

// Each round encodes and decodes with both codecs, and each decoder gets the bytes its own encoder
// has just made. One clock reading ends a step and begins the next.
void WavCodec(benchmark::State& state)
{
    std::mt19937 rng(7);
    // Kept within full scale, so no sample has to be clipped on its way to 16 bits.
    std::uniform_real_distribution<float> value(-0.9f, 0.9f);
    // 44100 * 60 * 2 = 5,292,000 floats, which as 16-bit samples are 10,584,000 bytes of audio.
    std::vector<float> samples(static_cast<std::size_t>(kRate) * kSeconds * 2);
    for (float& s : samples)
        s = value(rng);
    auto clip = engine::AudioClip::Create("bench", samples, 2, kRate);
    double oursEncode = 0, oursDecode = 0, sfEncode = 0, sfDecode = 0;
    std::int64_t rounds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const Bytes ours = WavUtility::FromAudioClip(clip);
        const auto t1 = Clock::now();
        auto decoded = WavUtility::ToAudioClip(ours, 0, "back");
        const auto t2 = Clock::now();
        const auto theirs = SndfileEncode(samples);
        const auto t3 = Clock::now();
        const auto theirSamples = SndfileDecode(theirs);
        const auto t4 = Clock::now();
        // Using the results after the last clock reading keeps the compiler from dropping the
        // decoding, at no cost to the times.
        benchmark::DoNotOptimize(decoded->Samples().data());
        benchmark::DoNotOptimize(theirSamples.data());
        oursEncode += std::chrono::duration<double>(t1 - t0).count();
        oursDecode += std::chrono::duration<double>(t2 - t1).count();
        sfEncode += std::chrono::duration<double>(t3 - t2).count();
        sfDecode += std::chrono::duration<double>(t4 - t3).count();
        ++rounds;
    }
    const double n = static_cast<double>(rounds);
    state.counters["ms_encode_ours"] = oursEncode * 1e3 / n;
    state.counters["ms_encode_sndfile"] = sfEncode * 1e3 / n;
    state.counters["ms_decode_ours"] = oursDecode * 1e3 / n;
    state.counters["ms_decode_sndfile"] = sfDecode * 1e3 / n;
    state.counters["ratio_encode"] = sfEncode / oursEncode;
    state.counters["ratio_decode"] = sfDecode / oursDecode;
    // Taken over the summed times, so the slower half weighs more: 6 s against 2 s encoding and 1
    // s against 1 s decoding give 7 / 3, about 2.3, not the mean of 3 and 1.
    state.counters["ratio"] = (sfEncode + sfDecode) / (oursEncode + oursDecode);
}

BENCHMARK(WavCodec)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tilehost::host
