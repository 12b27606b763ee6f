// Host.Engine's audio: clips, sources and the listener.
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "lua/BindEngine.h"

namespace tilehost::lua::detail {

using engine::AudioClip;
using engine::AudioListener;
using engine::AudioSource;

void BindEngineAudio(Registry& r)
{
    r.Class<AudioClip>("Engine.AudioClip")
        .Base<engine::Object>()
        .Property("length", &AudioClip::Length)
        .Property("samples", [](const AudioClip& c) { return static_cast<long long>(c.SampleCount()); })
        .Property("channels", &AudioClip::Channels)
        .Property("frequency", &AudioClip::Frequency);

    r.Class<AudioSource>("Engine.AudioSource")
        .Base<engine::Behaviour>()
        .Property("clip", &AudioSource::GetClip,
                  [](AudioSource& s, std::shared_ptr<AudioClip> clip) { s.SetClip(std::move(clip)); })
        .Property("volume", &AudioSource::GetVolume, &AudioSource::SetVolume)
        .Property("pitch", &AudioSource::GetPitch, &AudioSource::SetPitch)
        .Property("loop", &AudioSource::GetLoop, &AudioSource::SetLoop)
        .Property("mute", &AudioSource::GetMute, &AudioSource::SetMute)
        .Property("isPlaying", &AudioSource::IsPlaying)
        .Property("time", &AudioSource::GetTime, &AudioSource::SetTime)
        .Method("Play", &AudioSource::Play)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause)
        .Method("Stop", &AudioSource::Stop)
        .Method("PlayOneShot", [](AudioSource& s, std::shared_ptr<AudioClip> clip) { s.PlayOneShot(clip); })
        .Method("PlayOneShot", [](AudioSource& s, std::shared_ptr<AudioClip> clip, float volumeScale) {
            s.PlayOneShot(clip, volumeScale);
        });

    r.Class<AudioListener>("Engine.AudioListener")
        .Base<engine::Behaviour>()
        .StaticProperty("volume", &AudioListener::GetVolume, &AudioListener::SetVolume)
        .StaticProperty("pause", &AudioListener::GetPause, &AudioListener::SetPause);
}

} // namespace tilehost::lua::detail
