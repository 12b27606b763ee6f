// Decodes arbitrary bytes as a WAV file: it must give a clip or a clean error, never read past
// the bytes or allocate what the header merely claims.
#include "engine/assets/AudioClip.h"
#include "engine/core/Error.h"
#include "host/audio/WavUtility.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        auto clip = tilehost::host::WavUtility::ToAudioClip({data, size}, 0, "fuzz");
        if (clip->Samples().size() > size) std::abort(); // more samples than bytes: not from the file
    } catch (const tilehost::Error&) {
        // a file that is no usable WAV: the expected answer to most inputs
    }
    return 0;
}
