/*
 * Records from SDL's default capture device. SDL's audio thread appends frames to m_captured
 * through Callback, and the main thread collects them with Take; m_lock guards that list.
 * FindSdlCapture starts the SDL audio subsystem and hands that reference to the device it returns,
 * whose destructor gives it back.
 */
#include "engine/audio/CaptureDevice.h"

#include "engine/core/Error.h"

#include <SDL.h>

#include <mutex>

namespace tilehost::engine {

namespace {

// The capture callback appends under a short lock; Take swaps the list out.
class SdlCapture final : public CaptureDevice {
  public:
    explicit SdlCapture(std::string name) : m_name(std::move(name)) {}
    ~SdlCapture() override
    {
        Close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const std::string& Name() const override { return m_name; }

    void Open(int frequency) override
    {
        Close();
        SDL_AudioSpec want{};
        want.freq = frequency;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // A null name asks for the default device and the 1 for capture. With no changes allowed,
        // SDL converts to the requested format, so the callback can rely on mono floats at
        // `frequency`.
        m_device = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
        if (m_device == 0)
            throw Error("the microphone '" + m_name + "' did not open at " + std::to_string(frequency) +
                        " Hz: " + SDL_GetError());
        // SDL opens devices paused; nothing is captured until this call.
        SDL_PauseAudioDevice(m_device, 0);
    }

    void Close() override
    {
        // Closed before the lock is taken: SDL waits here for a running callback, which may itself
        // need the lock.
        if (m_device != 0) SDL_CloseAudioDevice(m_device);
        m_device = 0;
        std::lock_guard lock(m_lock);
        m_captured.clear();
    }

    void Take(std::vector<float>& into) override
    {
        std::lock_guard lock(m_lock);
        into.insert(into.end(), m_captured.begin(), m_captured.end());
        m_captured.clear();
    }

  private:
    static void Callback(void* self, Uint8* stream, int bytes)
    {
        auto& capture = *static_cast<SdlCapture*>(self);
        const auto* frames = reinterpret_cast<const float*>(stream);
        std::lock_guard lock(capture.m_lock);
        // The size comes in bytes: 512 mono floats arrive as 2048.
        capture.m_captured.insert(capture.m_captured.end(), frames, frames + bytes / sizeof(float));
    }

    std::string m_name;
    SDL_AudioDeviceID m_device = 0;
    std::mutex m_lock;
    std::vector<float> m_captured;
};

} // namespace

std::unique_ptr<CaptureDevice> FindSdlCapture(std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio did not start: ") + SDL_GetError();
        return nullptr;
    }
    if (SDL_GetNumAudioDevices(1) < 1) {
        error = "SDL lists no capture device";
        // Balances the successful start above, as no device is made to do it later.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* name = SDL_GetAudioDeviceName(0, 1);
    return std::make_unique<SdlCapture>(name ? name : "default");
}

} // namespace tilehost::engine
