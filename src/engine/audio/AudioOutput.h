#pragma once
// Where the mix goes. Each output pulls blocks from the mixer on its own schedule: the SDL
// device from its callback thread, the null device from a thread of its own at real time, the
// clocked output on the main thread, as far as the game clock has advanced.
#include "engine/audio/AudioMixer.h"

#include <functional>
#include <memory>
#include <string>

namespace tilehost::engine {

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // "sdl", "null" or "clock", for logs and tests.
    virtual const char* Kind() const = 0;
    // Main thread, once per frame, with the frame's unscaled duration.
    virtual void Advance(double seconds) { (void)seconds; }
};

// Stereo float frames handed on as they are mixed (a WAV writer, a test's buffer).
using MixSink = std::function<void(const float* frames, int count)>;

// Mixes exactly round(game seconds so far × rate) frames, on the main thread, each frame: what
// is heard follows the game clock, so a headless run gives the same samples every time.
std::unique_ptr<AudioOutput> MakeClockedOutput(AudioMixer& mixer, MixSink sink);

// Consumes the mix at real time on a thread of its own and drops it.
std::unique_ptr<AudioOutput> MakeNullOutput(AudioMixer& mixer);

// The default SDL audio device, float stereo. Returns nullptr (and says why in `error`) when no
// device opens. The mixer is made by `makeMixer` with the rate the device granted.
std::unique_ptr<AudioOutput>
OpenSdlOutput(int wantedRate, const std::function<AudioMixer&(int rate)>& makeMixer, std::string& error);

} // namespace tilehost::engine
