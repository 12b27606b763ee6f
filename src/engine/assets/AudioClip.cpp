/*
 * Turns sound data into clips by two routes, both refusing a channel count or frequency outside
 * the class limits. Samples made in code are checked and taken over as they are. Encoded bytes go
 * through libsndfile, which calls back into an in-memory reader for its input, and the decoded
 * floats are gathered block by block, then cleaned and clamped. Both routes throw an Error
 * carrying the clip's name when they refuse their input.
 */
#include "engine/assets/AudioClip.h"

#include "engine/core/Error.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace tilehost::engine {

namespace {

// libsndfile reads from our bytes through its virtual I/O.
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    // Stays within 0..bytes.size(), because Seek refuses targets outside that range and Read
    // advances by no more than what is left.
    sf_count_t position = 0;

    static sf_count_t Length(void* self) { return static_cast<sf_count_t>(Of(self).bytes.size()); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* self)
    {
        MemoryReader& r = Of(self);
        const sf_count_t size = static_cast<sf_count_t>(r.bytes.size());
        sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? r.position : size;
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
        // The offset is compared with the room on either side of base, so base + offset is never
        // formed for a huge offset and cannot overflow. With 100 bytes and position 40, SEEK_CUR
        // accepts -40..60; landing exactly on the end is allowed, and the next Read then returns
        // 0.
        if (offset < -base || offset > size - base) return -1;
        r.position = base + offset;
        return r.position;
    }
    static sf_count_t Read(void* target, sf_count_t count, void* self)
    {
        MemoryReader& r = Of(self);
        const sf_count_t size = static_cast<sf_count_t>(r.bytes.size());
        if (count <= 0 || r.position >= size) return 0;
        // Near the end this gives a short read: with 10 bytes left, a request for 64 copies 10.
        const sf_count_t n = std::min(count, size - r.position);
        std::memcpy(target, r.bytes.data() + r.position, static_cast<std::size_t>(n));
        r.position += n;
        return n;
    }
    // Needed to fill the callback table; the file is opened with SFM_READ, so there is nothing to
    // write.
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* self) { return Of(self).position; }
    static MemoryReader& Of(void* self) { return *static_cast<MemoryReader*>(self); }
};

struct SndFileClose {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

void CheckFormat(const std::string& name, int channels, int frequency)
{
    if (channels < 1 || channels > AudioClip::kMaxChannels)
        throw Error("AudioClip \"" + name + "\": " + std::to_string(channels) + " channels (1.." +
                    std::to_string(AudioClip::kMaxChannels) + " supported)");
    if (frequency < 1 || frequency > AudioClip::kMaxFrequency)
        throw Error("AudioClip \"" + name + "\": frequency " + std::to_string(frequency) + " Hz (1.." +
                    std::to_string(AudioClip::kMaxFrequency) + " supported)");
}

} // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int frequency)
    : Asset(std::move(name)), m_samples(std::move(samples)), m_channels(channels), m_frequency(frequency)
{
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels,
                                             int frequency)
{
    CheckFormat(name, channels, frequency);
    // Must come after CheckFormat, which rules out zero channels and so a division by zero here.
    // Seven samples for two channels are refused, while an empty vector passes and gives a clip of
    // length 0.
    if (samples.size() % static_cast<std::size_t>(channels) != 0)
        throw Error("AudioClip \"" + name + "\": " + std::to_string(samples.size()) +
                    " samples do not divide into " + std::to_string(channels) + " channels");
    if (samples.size() > kMaxSamples)
        throw Error("AudioClip \"" + name + "\": " + std::to_string(samples.size()) +
                    " samples exceed the limit of " + std::to_string(kMaxSamples));
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), std::move(samples), channels, frequency));
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::string name, std::span<const std::uint8_t> bytes)
{
    const std::string where = "AudioClip \"" + name + "\": ";
    if (bytes.empty()) throw Error(where + "no sound data");
    MemoryReader reader{bytes};
    SF_VIRTUAL_IO io{&MemoryReader::Length, &MemoryReader::Seek, &MemoryReader::Read, &MemoryReader::Write,
                     &MemoryReader::Tell};
    SF_INFO info{};
    // The handle keeps the address of reader, which is declared earlier and so outlives it: locals
    // are destroyed in reverse order, and sf_close runs first.
    std::unique_ptr<SNDFILE, SndFileClose> file(sf_open_virtual(&io, SFM_READ, &info, &reader));
    // Without a handle, sf_strerror(nullptr) gives the reason the last open failed.
    if (!file) throw Error(where + "not a sound file libsndfile decodes: " + sf_strerror(nullptr));
    CheckFormat(name, info.channels, info.samplerate);

    // The header's frame count may lie: read in blocks until the decoder stops, within the limit.
    const std::size_t channels = static_cast<std::size_t>(info.channels);
    std::vector<float> samples;
    // Room for 4096 frames, which is 8192 floats for stereo; the read call below counts in frames,
    // not floats.
    std::vector<float> block(4096 * channels);
    for (;;) {
        const sf_count_t frames = sf_readf_float(file.get(), block.data(), 4096);
        if (frames <= 0) break;
        const std::size_t count = static_cast<std::size_t>(frames) * channels;
        // Tested before the insert, so samples never grows beyond kMaxSamples.
        if (samples.size() + count > kMaxSamples)
            throw Error(where + "more than " + std::to_string(kMaxSamples) + " samples");
        samples.insert(samples.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(count));
    }
    // The loop also ends when the decoder fails, so a zero read alone does not prove a clean end
    // of file.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        throw Error(where + "damaged sound data: " + sf_strerror(file.get()));
    // Decoders may hand out-of-range values for damaged input; the mixer expects -1..1.
    for (float& s : samples)
        s = s != s ? 0.0f : std::clamp(s, -1.0f, 1.0f);
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), std::move(samples), info.channels, info.samplerate));
}

} // namespace tilehost::engine
