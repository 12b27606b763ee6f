#pragma once
// The WAV codec of voice recordings: clips encoded as 16-bit PCM WAV bytes (and saved), and WAV
// bytes or files decoded back into clips. Main thread.
//
// Decoding checks the header against the bytes before it allocates anything: the chunks it
// reads must lie inside the file, and a channel count, sample rate, block align or data size
// that no real file has is refused with an error naming the field and its value.
#include "engine/core/Error.h"
#include "host/core/Common.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tilehost::engine {
class AudioClip;
}

namespace tilehost::host {

using engine::AudioClip;

class WavUtility {
  public:
    static constexpr int BlockSize_16Bit = 2; // bytes per 16-bit sample

    // The clip as a 44-byte-header 16-bit PCM WAV file. Samples beyond ±1 are limited to the
    // 16-bit range. When `saveAsFile` and `filepath` is not empty, the bytes are also written
    // there (its folder made when missing, a file there replaced only once the new one is
    // complete). Throws tilehost::Error for no clip or a failed write.
    static Bytes FromAudioClip(const std::shared_ptr<AudioClip>& audioClip, bool saveAsFile,
                               const std::string& filepath);
    static Bytes FromAudioClip(const std::shared_ptr<AudioClip>& audioClip);

    // A new clip named `name` from WAV bytes of 8, 16, 24 or 32-bit integer PCM or 32-bit float.
    // `offsetSamples` has no effect. Throws tilehost::Error for bytes that are no such file.
    static std::shared_ptr<AudioClip> ToAudioClip(ByteView fileBytes, int offsetSamples,
                                                  const std::string& name);
    // The file decoded as "wav", when it lies in the persistent data folder or the application
    // data folder (symbolic links and ".." resolved first); otherwise a warning and none.
    static std::shared_ptr<AudioClip> ToAudioClipFromString(const std::string& filePath);

    // samples × channels × length ÷ frequency, rounded to the nearest (ties to even); throws
    // WavOverflowError above 65535.
    static std::uint16_t BitDepth(const std::shared_ptr<AudioClip>& audioClip);
};

class WavOverflowError : public Error {
  public:
    using Error::Error;
};

} // namespace tilehost::host
