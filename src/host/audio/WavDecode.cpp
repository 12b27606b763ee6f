// Decoding: the chunks found by their ids and checked against the bytes, then the samples.
#include "engine/assets/AudioClip.h"
#include "engine/assets/Storage.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/frame/Engine.h"
#include "host/audio/WavUtility.h"

#include <cstring>
#include <filesystem>
#include <optional>

namespace tilehost::host {

namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
// With this code the format chunk carries the real format further on, at byte 24 of its body,
// where ReadLayout fetches it.
constexpr std::uint16_t kFormatExtensible = 65534;

// Reads two bytes, low byte first: 60 22 gives 0x2260, which is 8800. No bounds check here or in
// U32 and IdIs; the caller must know the bytes exist.
std::uint16_t U16(ByteView b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t U32(ByteView b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
bool IdIs(ByteView b, std::size_t at, const char* id)
{
    return std::memcmp(b.data() + at, id, 4) == 0;
}

// Because it never returns, callers can go on after a failed check as if the condition held.
[[noreturn]] void Refuse(const std::string& name, const std::string& why)
{
    throw Error("WavUtility.ToAudioClip: '" + name + "' is not a usable WAV file: " + why);
}

// ReadLayout calls this only for its side effect, the warning about a code not listed here; the
// returned text is dropped and decoding goes on.
std::string FormatCode(std::uint16_t code)
{
    switch (code) {
    case 1:
        return "PCM";
    case 2:
        return "ADPCM";
    case 3:
        return "IEEE";
    case 7:
        return "μ-law";
    case 65534:
        return "WaveFormatExtensable";
    default:
        engine::LogWarning("Unknown wav code format:" + std::to_string(code));
        return "";
    }
}

// What the header claims, as ReadLayout found it. Only the chunk bounds have been checked by then;
// the other values must pass CheckLayout before anything is computed from them.
struct Layout {
    std::uint16_t format = 0; // the extensible form's sub-format where it has one
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;
    std::int16_t bitsPerSample = 0;
    std::size_t dataOffset = 0;
    std::size_t dataSize = 0;
};

// Walks the chunks after "RIFF....WAVE": the format chunk first, then the data chunk; anything
// else (fact, LIST, JUNK) is stepped over. Every size is checked against the bytes there are.
Layout ReadLayout(ByteView b, const std::string& name)
{
    if (b.size() < 12 || !IdIs(b, 0, "RIFF") || !IdIs(b, 8, "WAVE"))
        Refuse(name, "no RIFF/WAVE header (" + std::to_string(b.size()) + " bytes)");
    Layout layout;
    bool haveFormat = false;
    std::size_t at = 12;
    while (true) {
        // A chunk header is eight bytes, a four-byte id and a four-byte size. This check also
        // guarantees body ≤ b.size(), so the subtraction in the size check below cannot wrap.
        if (b.size() - at < 8) Refuse(name, haveFormat ? "no data chunk" : "no format chunk");
        const std::uint32_t size = U32(b, at + 4);
        const std::size_t body = at + 8;
        const bool isData = IdIs(b, at, "data");
        // Compared with the bytes left instead of adding size to body, so a huge size cannot
        // overflow the sum.
        if (size > b.size() - body)
            Refuse(name, std::string(isData ? "data size " : "chunk size ") + std::to_string(size) +
                             " at offset " + std::to_string(at + 4) + " runs past the end of the file (" +
                             std::to_string(b.size()) + " bytes)");
        if (IdIs(b, at, "fmt ")) {
            // The fields read below end at byte 16 of the body, so a shorter chunk would have them
            // read from whatever follows.
            if (size < 16) Refuse(name, "format chunk of " + std::to_string(size) + " bytes");
            layout.format = U16(b, body);
            layout.channels = U16(b, body + 2);
            // A rate above 2147483647 turns negative here and is then refused by CheckLayout's
            // lower bound.
            layout.sampleRate = static_cast<std::int32_t>(U32(b, body + 4));
            layout.blockAlign = U16(b, body + 12);
            layout.bitsPerSample = static_cast<std::int16_t>(U16(b, body + 14));
            FormatCode(layout.format);
            // The sub-format takes bytes 24 and 25, hence at least 26. Its first two bytes replace
            // the code, so that ToAudioClip can tell float from integer samples.
            if (layout.format == kFormatExtensible && size >= 26) layout.format = U16(b, body + 24);
            haveFormat = true;
        } else if (isData) {
            if (!haveFormat) Refuse(name, "data chunk before the format chunk");
            layout.dataOffset = body;
            layout.dataSize = size;
            return layout;
        }
        // A chunk with a 5-byte body starting at offset 20 therefore puts the next one at 20 + 5 +
        // 1 = 26.
        at = body + size + (size & 1); // chunks are padded to even sizes
        // An odd-sized last chunk without its padding byte puts the offset one past the end.
        // Without this test, b.size() - at would wrap to a huge number at the top of the loop and
        // the reads would leave the buffer.
        if (at > b.size()) Refuse(name, haveFormat ? "no data chunk" : "no format chunk");
    }
}

// The order matters: the bit depth is limited to 8, 16, 24 or 32 before it is used in the block
// align product and as a divisor.
void CheckLayout(const Layout& layout, const std::string& name)
{
    if (layout.channels < 1 || layout.channels > AudioClip::kMaxChannels)
        Refuse(name, "channel count " + std::to_string(layout.channels));
    if (layout.sampleRate < 1 || layout.sampleRate > AudioClip::kMaxFrequency)
        Refuse(name, "sample rate " + std::to_string(layout.sampleRate));
    const int bits = layout.bitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw Error(std::to_string(bits) + " bit depth is not supported.");
    // One frame holds one sample per channel, so 16-bit stereo must say 2 × 16 / 8 = 4.
    if (layout.blockAlign != layout.channels * bits / 8)
        Refuse(name, "block align " + std::to_string(layout.blockAlign) + " for " +
                         std::to_string(layout.channels) + " channels of " + std::to_string(bits) + " bits");
    // Counts samples over all channels. The limit is applied before ToAudioClip allocates a float
    // for each one.
    const std::size_t values = layout.dataSize / static_cast<std::size_t>(bits / 8);
    if (values > AudioClip::kMaxSamples)
        Refuse(name, std::to_string(values) + " samples is more than a clip holds");
}

// 8-bit samples are unsigned with silence at 128: byte 128 gives 0, 255 gives 1, and 0 gives -128
// / 127, slightly below -1.
std::vector<float> Convert8BitByteArrayToAudioClipData(ByteView source, std::size_t headerOffset,
                                                       std::size_t count)
{
    std::vector<float> data(count);
    for (std::size_t i = 0; i < count; ++i)
        data[i] = static_cast<float>(static_cast<int>(source[headerOffset + i]) - 128) / 127.0f;
    return data;
}

// Divides by the same 32767 the encoder multiplies by, so 32767 comes back as exactly 1; -32768
// lands slightly below -1.
std::vector<float> Convert16BitByteArrayToAudioClipData(ByteView source, std::size_t headerOffset,
                                                        std::size_t count)
{
    std::vector<float> data(count);
    for (std::size_t i = 0; i < count; ++i)
        data[i] = static_cast<float>(static_cast<std::int16_t>(U16(source, headerOffset + 2 * i))) / 32767.0f;
    return data;
}

// The three bytes become the upper bytes of a 32-bit value, which is scaled by 2^-31.
std::vector<float> Convert24BitByteArrayToAudioClipData(ByteView source, std::size_t headerOffset,
                                                        std::size_t count)
{
    std::vector<float> data(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = headerOffset + 3 * i;
        // Placing the top byte in bits 24 to 31 makes its sign bit the sign of the whole value,
        // with no separate sign extension. Bytes 00 00 40 give 0x40000000, which scales to 0.5,
        // and 00 00 80 gives -1.
        const std::uint32_t bits = static_cast<std::uint32_t>(source[at]) << 8 |
                                   static_cast<std::uint32_t>(source[at + 1]) << 16 |
                                   static_cast<std::uint32_t>(source[at + 2]) << 24;
        data[i] = static_cast<float>(static_cast<std::int32_t>(bits) * 0x1p-31);
    }
    return data;
}

// The same four bytes are either an IEEE float, taken over unchanged and not limited to ±1, or a
// signed integer scaled by 2^-31.
std::vector<float> Convert32BitByteArrayToAudioClipData(ByteView source, std::size_t headerOffset,
                                                        std::size_t count, bool isFloat)
{
    std::vector<float> data(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t bits = U32(source, headerOffset + 4 * i);
        if (isFloat) {
            float value;
            // Copies the bit pattern; a cast would convert the integer's value instead.
            std::memcpy(&value, &bits, sizeof value);
            data[i] = value;
        } else {
            data[i] = static_cast<float>(static_cast<std::int32_t>(bits) * 0x1p-31);
        }
    }
    return data;
}

} // namespace

// Locates and checks the header first, then picks the converter by bit depth. The converters do no
// bounds checks of their own and rely on count never reaching past the data chunk.
std::shared_ptr<AudioClip> WavUtility::ToAudioClip(ByteView fileBytes, int offsetSamples,
                                                   const std::string& name)
{
    (void)offsetSamples; // has no effect, as it never had
    const Layout layout = ReadLayout(fileBytes, name);
    CheckLayout(layout, name);
    const std::size_t bytesPerSample = static_cast<std::size_t>(layout.bitsPerSample) / 8;
    // Integer division drops an incomplete last frame: 10 data bytes of 16-bit stereo make 10 / 2
    // / 2 = 2 frames, so 4 samples are read and 2 bytes are ignored.
    const std::size_t frames = layout.dataSize / bytesPerSample / static_cast<std::size_t>(layout.channels);
    const std::size_t count = frames * static_cast<std::size_t>(layout.channels); // whole frames only
    std::vector<float> data;
    switch (layout.bitsPerSample) {
    case 8:
        data = Convert8BitByteArrayToAudioClipData(fileBytes, layout.dataOffset, count);
        break;
    case 16:
        data = Convert16BitByteArrayToAudioClipData(fileBytes, layout.dataOffset, count);
        break;
    case 24:
        data = Convert24BitByteArrayToAudioClipData(fileBytes, layout.dataOffset, count);
        break;
    // Only 32 is left here, since CheckLayout has thrown for other depths.
    default:
        data = Convert32BitByteArrayToAudioClipData(fileBytes, layout.dataOffset, count,
                                                    layout.format == kFormatFloat);
        break;
    }
    return AudioClip::Create(name, std::move(data), layout.channels, layout.sampleRate);
}

std::shared_ptr<AudioClip> WavUtility::ToAudioClipFromString(const std::string& filePath)
{
    engine::Engine* engine = engine::Engine::Current();
    const engine::Storage* storage = engine ? engine->GetStorage() : nullptr;
    std::error_code ec;
    fs::path real = fs::canonical(filePath, ec);
    // canonical fails for a path that does not exist. The fallback resolves as much as it can and
    // overwrites ec, so ec now tells whether either attempt worked.
    if (ec) real = fs::weakly_canonical(fs::absolute(filePath), ec);
    // Resolves the folder as well, so both sides are compared in the same form. An empty or
    // unresolvable folder contains nothing.
    auto within = [&](const std::string& folder) {
        std::error_code folderError;
        const fs::path root = fs::weakly_canonical(folder, folderError);
        return !folder.empty() && !folderError && engine::IsWithinFolder(real, root) && real != root;
    };
    // The null test must come first, because the calls after it go through storage.
    if (storage == nullptr || ec || !(within(storage->PersistentDataPath()) || within(storage->DataPath()))) {
        engine::LogWarning("[WavUtility.ToAudioClipFromString]: only files in the application's data folders "
                           "(persistent data or application data) can be read; '" +
                           filePath + "' is not in them");
        return nullptr;
    }
    const auto size = fs::file_size(real, ec);
    // Four bytes is the widest sample, and the extra 1048576 bytes leave room for the header and
    // other chunks. The test runs before the file is loaded into memory.
    if (!ec && size > AudioClip::kMaxSamples * 4 + (1u << 20))
        throw Error("WavUtility.ToAudioClipFromString: '" + filePath + "' is too large for a clip");
    const auto bytes = engine::ReadFileBytes(real);
    return ToAudioClip(bytes, 0, "wav");
}

} // namespace tilehost::host
