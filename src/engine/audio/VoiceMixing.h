#pragma once
// The inner loop of the mixer: one voice added into a block of stereo float frames, resampled
// to the output rate by linear interpolation between neighbouring frames.
#include "engine/audio/Pcm.h"

namespace tilehost::engine {

struct VoiceCursor {
    double position = 0; // in the clip's frames; fractional while resampling
};

// Adds `frames` output frames of `pcm` (read `step` clip frames per output frame) into the
// interleaved stereo block `out`, the gain moving linearly from `gainFrom` to `gainTo` over the
// block. Mono clips go to both sides; clips of more channels give their first two. Returns
// false when a voice that does not loop has reached its end (the rest of the block is left).
bool MixVoice(const PcmView& pcm, VoiceCursor& cursor, double step, bool loop, float gainFrom, float gainTo,
              float* out, int frames);

// Every sample of the block limited to [-1, 1].
void ClampBlock(float* samples, int count);

} // namespace tilehost::engine
