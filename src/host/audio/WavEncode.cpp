// Encoding: the 44-byte header and 16-bit samples, little-endian.
#include "engine/assets/AudioClip.h"
#include "engine/core/Files.h"
#include "host/audio/WavUtility.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace tilehost::host {

namespace {

// 12 bytes from WriteFileHeader, 24 from WriteFileFormat and the 8-byte head of the data chunk.
constexpr int kHeaderSize = 44;

int WriteBytesToMemoryStream(Bytes& stream, ByteView bytes, const char* tag)
{
    (void)tag; // names the field for whoever reads along; nothing depends on it
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    return static_cast<int>(bytes.size());
}

// Writes the lowest byte first whatever the machine's own byte order: the 32-bit value 44 becomes
// 2C 00 00 00. Going through the unsigned type keeps the bit pattern of negative values. The
// explicit template argument at each call fixes the field's width.
template <class T> int WriteLittleEndian(Bytes& stream, T value, const char* tag)
{
    std::uint8_t bytes[sizeof(T)];
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return WriteBytesToMemoryStream(stream, bytes, tag);
}

// The array type accepts only four-character literals, checked at compile time; the terminating
// zero is not written.
int WriteText(Bytes& stream, const char (&id)[5], const char* tag)
{
    return WriteBytesToMemoryStream(stream, {reinterpret_cast<const std::uint8_t*>(id), 4}, tag);
}

int WriteFileHeader(Bytes& stream, std::int32_t fileSize)
{
    int count = WriteText(stream, "RIFF", "RIFF");
    // The RIFF size leaves out its own eight bytes of id and size. For 1000 samples the file has
    // 2044 bytes and the field says 2036.
    count += WriteLittleEndian<std::int32_t>(stream, fileSize - 8, "CHUNK_SIZE");
    count += WriteText(stream, "WAVE", "FORMAT");
    return count;
}

int WriteFileFormat(Bytes& stream, int channels, int sampleRate, std::uint16_t bitDepth)
{
    const int blockSize = bitDepth / 8;
    int count = WriteText(stream, "fmt ", "FMT_ID");
    // The size of the format fields that follow, 2 + 2 + 4 + 4 + 2 + 2 bytes.
    count += WriteLittleEndian<std::int32_t>(stream, 16, "SUBCHUNK_SIZE");
    count += WriteLittleEndian<std::uint16_t>(stream, 1, "AUDIO_FORMAT");
    count += WriteLittleEndian<std::uint16_t>(stream, static_cast<std::uint16_t>(channels), "CHANNELS");
    count += WriteLittleEndian<std::int32_t>(stream, sampleRate, "SAMPLE_RATE");
    // Bytes per second: 8800 Hz mono at 16 bits gives 8800 × 1 × 2 = 17600, with a block align of
    // 2.
    count += WriteLittleEndian<std::int32_t>(stream, sampleRate * channels * blockSize, "BYTE_RATE");
    count += WriteLittleEndian<std::uint16_t>(stream, static_cast<std::uint16_t>(channels * blockSize),
                                              "BLOCK_ALIGN");
    count += WriteLittleEndian<std::uint16_t>(stream, bitDepth, "BITS_PER_SAMPLE");
    return count;
}

// v × 32767 rounded to the nearest, ties to even. A value beyond ±1 (a hot microphone, a mix
// summed past full scale) is limited to the 16-bit range rather than failing the recording.
void ConvertAudioClipDataToInt16ByteArray(const std::vector<float>& data, Bytes& stream)
{
    const std::size_t start = stream.size();
    stream.resize(start + data.size() * 2);
    // Taken only after the resize, which may move the buffer.
    std::uint8_t* out = stream.data() + start;
    for (float v : data) {
        // NaN needs its own case: clamp would pass it through, and converting it to an integer is
        // undefined. An input of 1.5 scales to 49150.5 and is limited to 32767, while 0.5 scales
        // to 16383.5 and rounds to 16384.
        const float scaled = std::isnan(v) ? 0.0f : std::clamp(v * 32767.0f, -32768.0f, 32767.0f);
        const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::nearbyint(scaled)));
        *out++ = static_cast<std::uint8_t>(sample);
        *out++ = static_cast<std::uint8_t>(sample >> 8);
    }
}

// The size field counts bytes, two per sample over all channels. The casts rely on FromAudioClip
// having refused clips too long for 32 bits.
int WriteFileData(Bytes& stream, const AudioClip& audioClip, std::uint16_t bitDepth)
{
    (void)bitDepth; // always 16 bits
    const auto& samples = audioClip.Samples();
    int count = WriteText(stream, "data", "DATA_ID");
    count +=
        WriteLittleEndian<std::int32_t>(stream, static_cast<std::int32_t>(samples.size() * 2), "SAMPLES");
    ConvertAudioClipDataToInt16ByteArray(samples, stream);
    return count + static_cast<int>(samples.size() * 2);
}

} // namespace

Bytes WavUtility::FromAudioClip(const std::shared_ptr<AudioClip>& audioClip, bool saveAsFile,
                                const std::string& filepath)
{
    if (!audioClip) throw Error("WavUtility.FromAudioClip: no clip given");
    const std::size_t dataSize = audioClip->Samples().size() * BlockSize_16Bit;
    // The size fields are written as signed 32-bit values, so data may take at most 2147483647 -
    // 44 = 2147483603 bytes. Checked before the buffer is reserved.
    if (dataSize > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - kHeaderSize))
        throw Error("WavUtility.FromAudioClip: clip '" + audioClip->Name() + "' is too long for a WAV file");
    Bytes stream;
    stream.reserve(kHeaderSize + dataSize);
    WriteFileHeader(stream, static_cast<std::int32_t>(kHeaderSize + dataSize));
    WriteFileFormat(stream, audioClip->Channels(), audioClip->Frequency(), 16);
    WriteFileData(stream, *audioClip, 16);
    if (saveAsFile && !filepath.empty()) {
        const std::filesystem::path path(filepath);
        std::error_code ec;
        // A bare file name has no folder to make; ec then stays clear and the check below passes.
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
        if (ec)
            throw Error("WavUtility.FromAudioClip: cannot make the folder of '" + filepath +
                        "': " + ec.message());
        engine::WriteFileBytes(path, stream);
    }
    // The bytes are returned whether or not they were also saved.
    return stream;
}

Bytes WavUtility::FromAudioClip(const std::shared_ptr<AudioClip>& audioClip)
{
    return FromAudioClip(audioClip, false, {});
}

// Computed from the clip's size and duration, not from the 16 bits the encoder writes: a sample
// count of 17600, one channel, 2 seconds and 8800 Hz give 17600 × 1 × 2 / 8800 = 4.
std::uint16_t WavUtility::BitDepth(const std::shared_ptr<AudioClip>& audioClip)
{
    if (!audioClip) throw Error("WavUtility.BitDepth: no clip given");
    const float value = static_cast<float>(audioClip->SampleCount()) *
                        static_cast<float>(audioClip->Channels()) * static_cast<float>(audioClip->Length()) /
                        static_cast<float>(audioClip->Frequency());
    const float rounded = std::nearbyint(value);
    // Must precede the cast, since converting a float outside the 16-bit range is undefined.
    if (rounded > 65535.0f)
        throw WavOverflowError("WavUtility.BitDepth: " + std::to_string(rounded) + " is above 65535");
    return static_cast<std::uint16_t>(rounded);
}

} // namespace tilehost::host
