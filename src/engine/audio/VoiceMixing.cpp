/*
 * Adds one voice into a stereo block that may already hold others, so the loops use += and nothing
 * here clears it. MixVoice picks the loop: MixAligned takes whole frames when no interpolation is
 * needed, MixResampled blends neighbouring frames for other steps or a fractional cursor. Both
 * write the cursor back, so the next block goes on where this one stopped. ClampBlock limits the
 * sum, which can pass full scale once voices add up.
 */
#include "engine/audio/VoiceMixing.h"

#include <algorithm>
#include <cmath>

namespace tilehost::engine {

namespace {

// Clip rate equal to the output rate and the cursor on a whole frame: plain multiply-adds over
// contiguous spans, which the compiler vectorises.
bool MixAligned(const PcmView& pcm, VoiceCursor& cursor, bool loop, float gain, float gainStep, float* out,
                int frames)
{
    const std::int64_t length = pcm.frames;
    const int channels = pcm.channels;
    auto position = static_cast<std::int64_t>(cursor.position);
    int done = 0;
    while (done < frames) {
        // Tested before a span is mixed, so a clip that ends exactly with the block still returns
        // true and the next call reports the end.
        if (position >= length) {
            if (!loop) {
                cursor.position = static_cast<double>(length);
                return false;
            }
            position = 0;
        }
        // A span stops at the clip's end or the block's, whichever comes first: 10 frames left in
        // a looping clip of 100 and a block of 64 give spans of 10 and 54.
        const int count = static_cast<int>(std::min<std::int64_t>(length - position, frames - done));
        const float* src = pcm.samples + position * channels;
        float* dst = out + static_cast<std::ptrdiff_t>(done) * 2;
        if (gainStep == 0.0f && channels == 2) {
            for (int i = 0; i < count * 2; ++i)
                dst[i] += src[i] * gain;
        } else if (gainStep == 0.0f && channels == 1) {
            for (int i = 0; i < count; ++i) {
                dst[2 * i] += src[i] * gain;
                dst[2 * i + 1] += src[i] * gain;
            }
        } else {
            // Reached with a moving gain or more than two channels; a mono clip reads sample 0 for
            // both sides.
            const int right = channels > 1 ? 1 : 0;
            for (int i = 0; i < count; ++i) {
                dst[2 * i] += src[i * channels] * gain;
                dst[2 * i + 1] += src[i * channels + right] * gain;
                gain += gainStep;
            }
        }
        done += count;
        position += count;
    }
    cursor.position = static_cast<double>(position);
    return true;
}

bool MixResampled(const PcmView& pcm, VoiceCursor& cursor, double step, bool loop, float gain, float gainStep,
                  float* out, int frames)
{
    const std::int64_t length = pcm.frames;
    const int channels = pcm.channels;
    const int right = channels > 1 ? 1 : 0;
    const float* data = pcm.samples;
    double position = cursor.position;
    for (int i = 0; i < frames; ++i) {
        if (position >= static_cast<double>(length)) {
            if (!loop) {
                cursor.position = static_cast<double>(length);
                return false;
            }
            // fmod keeps the part past the end: at length 100, position 100.5 goes on at 0.5, so
            // the loop keeps its timing.
            position = std::fmod(position, static_cast<double>(length));
        }
        const auto index = static_cast<std::int64_t>(position);
        // Position 7.25 gives index 7 and frac 0.25: three quarters of frame 7 plus a quarter of
        // frame 8.
        const auto frac = static_cast<float>(position - static_cast<double>(index));
        // The frame after the last one is the first again when looping, else the last held.
        const std::int64_t next = index + 1 < length ? index + 1 : (loop ? 0 : index);
        const float* a = data + index * channels;
        const float* b = data + next * channels;
        out[2 * i] += (a[0] + (b[0] - a[0]) * frac) * gain;
        out[2 * i + 1] += (a[right] + (b[right] - a[right]) * frac) * gain;
        gain += gainStep;
        position += step;
    }
    cursor.position = position;
    return true;
}

} // namespace

bool MixVoice(const PcmView& pcm, VoiceCursor& cursor, double step, bool loop, float gainFrom, float gainTo,
              float* out, int frames)
{
    if (pcm.frames == 0 || pcm.channels < 1) return false;
    if (frames <= 0) return true;
    // The first frame gets gainFrom and the last stops one step short of gainTo, where the next
    // block can start: 0 to 1 over 4 frames gives 0, 0.25, 0.5, 0.75.
    const float gainStep = (gainTo - gainFrom) / static_cast<float>(frames);
    if (step == 1.0 && cursor.position == std::floor(cursor.position))
        return MixAligned(pcm, cursor, loop, gainFrom, gainStep, out, frames);
    if (step <= 0) return true; // a voice held still makes no sound of its own
    return MixResampled(pcm, cursor, step, loop, gainFrom, gainStep, out, frames);
}

void ClampBlock(float* samples, int count)
{
    for (int i = 0; i < count; ++i)
        samples[i] = std::clamp(samples[i], -1.0f, 1.0f);
}

} // namespace tilehost::engine
