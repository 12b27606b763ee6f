/*
 * Builds an engine's audio from its settings: the capture device first, then an output with the
 * mixer it pulls from and, for the clocked output, a recorder and an in-memory copy of the mix. A
 * render-phase callback then moves the output and the microphone forward by the same time step.
 * Install and Of keep the system as a service of the engine, under one key.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/core/Log.h"
#include "engine/frame/Engine.h"

namespace tilehost::engine {

namespace {

constexpr const char* kServiceKey = "audio";

std::unique_ptr<CaptureDevice> MakeCapture(const AudioSettings& settings)
{
    switch (settings.microphone) {
    case AudioSettings::Microphone::File:
        return OpenFileCapture(settings.microphonePath, settings.microphoneLoop);
    case AudioSettings::Microphone::Sdl: {
        std::string error;
        auto device = FindSdlCapture(error);
        if (!device) LogWarning("no microphone: " + error);
        return device;
    }
    case AudioSettings::Microphone::None:
        break;
    }
    return nullptr;
}

} // namespace

AudioSystem::AudioSystem(Engine& engine, const AudioSettings& settings)
    : m_engine(engine), m_microphone(MakeCapture(settings))
{
    if (settings.output == AudioSettings::Output::Sdl) {
        std::string error;
        // The mixer is made inside the callback because it needs the rate handed over there, which
        // need not be the one in the settings.
        m_output = OpenSdlOutput(
            settings.rate,
            [this](int rate) -> AudioMixer& {
                m_mixer = std::make_shared<AudioMixer>(rate);
                return *m_mixer;
            },
            error);
        if (!m_output) LogWarning(error + "; the mix goes to the null device");
    }
    // Reached for the other two outputs and also after a failed device, so m_output and m_mixer
    // are both set from here on.
    if (!m_output) {
        m_mixer = std::make_shared<AudioMixer>(settings.rate);
        if (settings.output == AudioSettings::Output::Clock) {
            if (!settings.recordPath.empty())
                m_recorder =
                    std::make_unique<MixRecorder>(settings.recordPath, settings.rate, AudioMixer::kChannels);
            const bool keep = settings.keepMix;
            m_output = MakeClockedOutput(*m_mixer, [this, keep](const float* frames, int count) {
                if (m_recorder) m_recorder->Write(frames, count);
                // `count` is in frames, so the end of the block is count × channels floats further
                // on.
                if (keep) m_mixed.insert(m_mixed.end(), frames, frames + count * AudioMixer::kChannels);
            });
        } else {
            m_output = MakeNullOutput(*m_mixer);
        }
    }
    // Added last, so OnFrame finds an output to advance.
    m_phase = engine.AddPhase(FramePhase::Render, [this] { OnFrame(); });
}

AudioSystem::~AudioSystem()
{
    m_engine.RemovePhase(m_phase);
    m_output.reset(); // the device thread stops before the mixer and the recorder go
}

AudioSystem& AudioSystem::Install(Engine& engine, const AudioSettings& settings)
{
    // If the constructor then throws, the engine is left without a system and the next Of makes a
    // default one.
    engine.SetService(kServiceKey, nullptr); // the old one stops before the new one opens devices
    auto system = std::make_shared<AudioSystem>(engine, settings);
    AudioSystem& result = *system;
    engine.SetService(kServiceKey, std::move(system));
    return result;
}

AudioSystem& AudioSystem::Of(Engine& engine)
{
    if (void* service = engine.Service(kServiceKey)) return *static_cast<AudioSystem*>(service);
    return Install(engine, AudioSettings{});
}

void AudioSystem::SetListener(float volume, bool paused)
{
    // Kept here as well, so the getters answer without asking the mixer.
    m_listenerVolume = volume;
    m_listenerPaused = paused;
    MixerCommand command;
    command.kind = MixerCommand::Kind::Listener;
    command.volume = volume;
    command.paused = paused;
    m_mixer->Send(std::move(command));
}

void AudioSystem::OnFrame()
{
    const double seconds = m_engine.GetTime().UnscaledDeltaTime();
    m_output->Advance(seconds);
    m_microphone.Advance(seconds);
}

} // namespace tilehost::engine
