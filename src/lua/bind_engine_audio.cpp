// Host.Engine's audio: clips, sources and the listener.
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "lua/BindEngine.h"

namespace tilehost::lua::detail {

using engine::AudioClip;
using engine::AudioListener;
using engine::AudioSource;

// AudioClip builds on Object, and the source and listener on Behaviour. BindEngineScene registers
// both bases, and BindEngine runs it before this function.
void BindEngineAudio(Registry& r)
{
    // Clips have getters and no factory, so scripts can inspect one but not make or change it
    // here. A sample frame holds one value per channel: one second of stereo at 44100 Hz has
    // samples 44100 and channels 2, thus 88200 values. The cast gives the count a signed type of
    // known width for the registry.
    r.Class<AudioClip>("Engine.AudioClip")
        .Base<engine::Object>()
        .Property("length", &AudioClip::Length)
        .Doc("the duration in seconds")
        .Property("samples", [](const AudioClip& c) { return static_cast<long long>(c.SampleCount()); })
        .Doc("the number of sample frames")
        .Property("channels", &AudioClip::Channels)
        .Doc("the number of channels")
        .Property("frequency", &AudioClip::Frequency)
        .Doc("the sample rate in Hz");

    // The clip setter and PlayOneShot take a shared_ptr, so the clip stays alive at least through
    // the call. The lambdas around PlayOneShot separate the call that leaves the volume scale out
    // from the one that gives it.
    r.Class<AudioSource>("Engine.AudioSource")
        .Base<engine::Behaviour>()
        .Property("clip", &AudioSource::GetClip,
                  [](AudioSource& s, std::shared_ptr<AudioClip> clip) { s.SetClip(std::move(clip)); })
        .Doc("the clip it plays; a new clip stops what plays, nil leaves it without a clip")
        .Property("volume", &AudioSource::GetVolume, &AudioSource::SetVolume)
        .Doc("the volume, clamped to 0..1")
        .Property("pitch", &AudioSource::GetPitch, &AudioSource::SetPitch)
        .Doc("the pitch, clamped to 0..3")
        .Property("loop", &AudioSource::GetLoop, &AudioSource::SetLoop)
        .Doc("the clip starts again when it ends")
        .Property("mute", &AudioSource::GetMute, &AudioSource::SetMute)
        .Doc("silences the source without stopping it")
        .Property("isPlaying", &AudioSource::IsPlaying)
        .Doc("the clip or a one-shot sounds (false while paused)")
        .Property("time", &AudioSource::GetTime, &AudioSource::SetTime)
        .Doc("the clip's playback position in seconds; setting it seeks")
        .Method("Play", &AudioSource::Play)
        .Doc("plays the clip, continuing where a pause left it, otherwise from its beginning")
        .Method("Pause", &AudioSource::Pause)
        .Doc("pauses the clip at its position")
        .Method("UnPause", &AudioSource::UnPause)
        .Doc("continues a paused clip")
        .Method("Stop", &AudioSource::Stop)
        .Doc("ends the clip and every one-shot; the clip stays assigned")
        .Method("PlayOneShot", [](AudioSource& s, std::shared_ptr<AudioClip> clip) { s.PlayOneShot(clip); })
        .Doc("clip", "plays clip once over whatever else plays")
        .Method("PlayOneShot", [](AudioSource& s, std::shared_ptr<AudioClip> clip, float volumeScale) {
            // The scale multiplies the source's own volume: 0.5 on the source and a scale of 0.5
            // give 0.25.
            s.PlayOneShot(clip, volumeScale);
        })
        .Doc("clip, volumeScale", "plays clip once over whatever else plays, at the volume times volumeScale");

    // Both settings are static: they belong to the class, so scripts set them without a listener
    // object and they apply to all sources.
    r.Class<AudioListener>("Engine.AudioListener")
        .Base<engine::Behaviour>()
        .StaticProperty("volume", &AudioListener::GetVolume, &AudioListener::SetVolume)
        .Doc("the global volume of everything that plays (mixed clamped to 0..1)")
        .StaticProperty("pause", &AudioListener::GetPause, &AudioListener::SetPause)
        .Doc("pauses everything that plays");
}

} // namespace tilehost::lua::detail
