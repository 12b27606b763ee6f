/*
 * Opens an SDL playback device and feeds it from an AudioMixer. OpenSdlOutput starts the audio
 * subsystem, opens the device paused, has the caller make a mixer for the rate the device really
 * got, and only then unpauses it. From there SDL calls Callback, which hands the buffer on to the
 * mixer.
 */
#include "engine/audio/AudioOutput.h"

#include <SDL.h>

namespace tilehost::engine {

namespace {

class SdlOutput final : public AudioOutput {
  public:
    ~SdlOutput() override
    {
        if (m_device != 0) SDL_CloseAudioDevice(m_device); // the callback has stopped when it returns
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* Kind() const override { return "sdl"; }

    static void Callback(void* self, Uint8* stream, int bytes)
    {
        auto& output = *static_cast<SdlOutput*>(self);
        // One frame is a float for each channel, so with two channels a buffer of 8192 bytes is
        // 1024 frames.
        const int frames = bytes / static_cast<int>(sizeof(float) * AudioMixer::kChannels);
        output.m_mixer->Mix(reinterpret_cast<float*>(stream), frames);
    }

    SDL_AudioDeviceID m_device = 0;
    AudioMixer* m_mixer = nullptr; // set before the device is unpaused
};

} // namespace

std::unique_ptr<AudioOutput>
OpenSdlOutput(int wantedRate, const std::function<AudioMixer&(int rate)>& makeMixer, std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio did not start: ") + SDL_GetError();
        return nullptr;
    }
    auto output = std::make_unique<SdlOutput>();
    SDL_AudioSpec want{};
    want.freq = wantedRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = 1024;
    want.callback = SdlOutput::Callback;
    want.userdata = output.get();
    SDL_AudioSpec have{};
    // Devices open paused: the callback does not run before the mixer is there.
    output->m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (output->m_device == 0) {
        error = std::string("no SDL audio device opened: ") + SDL_GetError();
        return nullptr;
    }
    // The device may run at another rate than wantedRate, so the mixer is made for have.freq. Only
    // its address is kept: it must outlive the output.
    output->m_mixer = &makeMixer(have.freq);
    SDL_PauseAudioDevice(output->m_device, 0);
    return output;
}

} // namespace tilehost::engine
