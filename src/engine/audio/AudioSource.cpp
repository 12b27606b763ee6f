/*
 * Controls a sound source by sending commands to the mixer and answers queries about it without
 * waiting for them to be applied. The last command's serial is kept: until the mixer reports it as
 * applied, IsPlaying and GetTime answer from m_expectPlaying and m_expectPosition, afterwards from
 * the shared status. Awake must register the source before commands can reach the mixer. The
 * listener functions act on the current engine's audio system and throw when no engine is running.
 */
#include "engine/audio/AudioSource.h"

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Error.h"
#include "engine/frame/Engine.h"
#include "engine/scene/ComponentRegistry.h"

#include <algorithm>
#include <cmath>

namespace tilehost::engine {

namespace {

PcmView ViewOf(const std::shared_ptr<AudioClip>& clip)
{
    PcmView view;
    if (!clip || clip->SampleCount() == 0) return view;
    view.samples = clip->Samples().data();
    view.frames = static_cast<std::int64_t>(clip->SampleCount());
    view.channels = clip->Channels();
    view.frequency = clip->Frequency();
    view.owner = clip; // clips never change their samples, so the audio thread may read them
    return view;
}

AudioSystem& CurrentAudio()
{
    Engine* engine = Engine::Current();
    if (engine == nullptr) throw Error("audio needs a running engine");
    return AudioSystem::Of(*engine);
}

float Clamped(float value, float high)
{
    // std::clamp would pass NaN through, so it is turned into 0 first.
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, high);
}

} // namespace

void AudioSource::Awake()
{
    if (Engine::Current() == nullptr) return; // no engine: a silent source
    auto mixer = CurrentAudio().Mixer();
    m_id = mixer->AddSource(m_status);
    m_mixer = mixer;
}

void AudioSource::OnDestroy()
{
    MixerCommand remove;
    remove.kind = MixerCommand::Kind::Remove;
    Send(std::move(remove), false);
}

void AudioSource::Send(MixerCommand command, bool expectPlaying)
{
    // Set even when there is no mixer, since IsPlaying then answers from it.
    m_expectPlaying = expectPlaying;
    auto mixer = m_mixer.lock();
    if (!mixer) return;
    command.source = m_id;
    m_lastSerial = mixer->Send(std::move(command));
}

void AudioSource::SendParams()
{
    MixerCommand command;
    command.kind = MixerCommand::Kind::Params;
    command.params = m_params;
    // A parameter change does not start or stop anything, so the current answer is carried over as
    // the expectation.
    Send(std::move(command), IsPlaying());
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip)
{
    if (clip == m_clip) return;
    // Stop also ends one-shots, not just the old clip's voice.
    if (m_clip) Stop();
    m_clip = std::move(clip);
}

void AudioSource::SetVolume(float volume)
{
    m_params.volume = Clamped(volume, 1);
    SendParams();
}

void AudioSource::SetPitch(float pitch)
{
    m_params.pitch = Clamped(pitch, 3);
    SendParams();
}

void AudioSource::SetLoop(bool loop)
{
    m_params.loop = loop;
    SendParams();
}

void AudioSource::SetMute(bool mute)
{
    m_params.mute = mute;
    SendParams();
}

void AudioSource::Play()
{
    // A source paused while sounding continues from where it was instead of restarting.
    if (m_paused && m_playingWhenPaused) {
        UnPause();
        return;
    }
    if (!m_clip) return;
    m_paused = false; // paused after it had ended: it starts again
    MixerCommand command;
    command.kind = MixerCommand::Kind::Play;
    command.pcm = ViewOf(m_clip);
    m_expectPosition = 0;
    Send(std::move(command), true);
}

void AudioSource::Pause()
{
    if (m_paused) return;
    // Read before Send replaces the expectation with false. Play and UnPause need to know whether
    // there was something to continue.
    m_playingWhenPaused = IsPlaying();
    m_expectPosition = m_status->position;
    m_paused = true;
    MixerCommand command;
    command.kind = MixerCommand::Kind::Pause;
    Send(std::move(command), false);
}

void AudioSource::UnPause()
{
    if (!m_paused) return;
    m_paused = false;
    MixerCommand command;
    command.kind = MixerCommand::Kind::Resume;
    Send(std::move(command), m_playingWhenPaused);
}

void AudioSource::Stop()
{
    m_paused = false;
    m_expectPosition = 0;
    MixerCommand command;
    command.kind = MixerCommand::Kind::Stop;
    Send(std::move(command), false);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale)
{
    if (!clip) return;
    MixerCommand command;
    command.kind = MixerCommand::Kind::OneShot;
    command.pcm = ViewOf(clip);
    command.scale = Clamped(volumeScale, 1);
    // While paused, a one-shot is still queued as a voice, but the source counts as not playing.
    Send(std::move(command), !m_paused);
}

bool AudioSource::IsPlaying() const
{
    // Right after Play() the status may still describe the time before it; the older serial
    // reveals that, and the expectation answers instead.
    if (m_status->applied >= m_lastSerial && !m_mixer.expired()) return m_status->playing;
    return m_expectPlaying;
}

double AudioSource::GetTime() const
{
    if (!m_clip) return 0;
    const bool current = m_status->applied >= m_lastSerial && !m_mixer.expired();
    return (current ? m_status->position.load() : m_expectPosition) / m_clip->Frequency();
}

void AudioSource::SetTime(double seconds)
{
    // The negated comparison also rejects NaN, which a plain test for seconds < 0 would let
    // through.
    if (!m_clip || !(seconds >= 0)) return;
    MixerCommand command;
    command.kind = MixerCommand::Kind::Seek;
    // At 44100 Hz, 3 seconds into an 88200-frame clip asks for frame 132300 and is held at 88200.
    command.position = std::min(seconds * m_clip->Frequency(), static_cast<double>(m_clip->SampleCount()));
    m_expectPosition = command.position;
    Send(std::move(command), IsPlaying());
}

float AudioListener::GetVolume()
{
    return CurrentAudio().ListenerVolume();
}

void AudioListener::SetVolume(float volume)
{
    AudioSystem& audio = CurrentAudio();
    // SetListener takes both values, so the one not being changed is passed back as it is.
    audio.SetListener(volume, audio.ListenerPaused());
}

bool AudioListener::GetPause()
{
    return CurrentAudio().ListenerPaused();
}

void AudioListener::SetPause(bool pause)
{
    AudioSystem& audio = CurrentAudio();
    audio.SetListener(audio.ListenerVolume(), pause);
}

void RegisterAudioComponents(ComponentRegistry& registry)
{
    // Registering the setters gives field values the same clamping as calls from code.
    registry.Register<AudioSource>("AudioSource")
        .Field("volume", &AudioSource::GetVolume, &AudioSource::SetVolume)
        .Field("pitch", &AudioSource::GetPitch, &AudioSource::SetPitch)
        .Field("loop", &AudioSource::GetLoop, &AudioSource::SetLoop)
        .Field("mute", &AudioSource::GetMute, &AudioSource::SetMute);
    registry.Register<AudioListener>("AudioListener").DisallowMultiple();
}

} // namespace tilehost::engine
