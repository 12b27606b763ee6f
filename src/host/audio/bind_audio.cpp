#include "host/audio/bind_audio.h"

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "host/audio/AudioManager.h"
#include "host/audio/RecordVoiceClass.h"
#include "host/audio/WavUtility.h"
#include "lua/Registry.h"

#include <string_view>

namespace tilehost::host {
namespace {

using Clip = std::shared_ptr<AudioClip>;

// Byte arrays arrive as Lua strings; read them in place.
ByteView AsBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void BindAudioManager(lua::Registry& r)
{
    using M = AudioManager;
    r.Class<M>("KSV.AudioManager")
        .Base<engine::Behaviour>()
        .Static("GetInstance", &M::GetInstance)
        .StaticField("soundVolumeFactor", &M::soundVolumeFactor)
        .Field("forceMute", &M::forceMute)
        .Property("Music", &M::GetMusic, &M::SetMusic)
        .Property("MusicVolume", &M::GetMusicVolume, &M::SetMusicVolume)
        .Property("Sound", &M::GetSound, &M::SetSound)
        .Property("SoundVolume", &M::GetSoundVolume, &M::SetSoundVolume)
        .Property("Mute", &M::GetMute, &M::SetMute)
        .Method("Play", [](M& m, const std::string& name, float volume) { m.Play(name, volume); })
        .Method("Play",
                [](M& m, const std::string& name, int count, float volume) { m.Play(name, count, volume); })
        .Method("Play", [](M& m, const std::string& name, int count, AudioSource* source,
                           float volume) { m.Play(name, count, source, volume); })
        .Method("PlayInSlot", &M::PlayInSlot)
        .Method("PlayOneShot", &M::PlayOneShot)
        .Method("PlayBackground", &M::PlayBackground)
        .Method("PauseBackground", &M::PauseBackground)
        .Method("PauseAllSlot", &M::PauseAllSlot)
        .Method("PauseAll", &M::PauseAll)
        .Method("ResumeBackground", &M::ResumeBackground)
        .Method("ResumeAllSlot", &M::ResumeAllSlot)
        .Method("ResumeAll", &M::ResumeAll)
        .Method("StopSoundEffect", &M::StopSoundEffect)
        .Method("StopBySlot", &M::StopBySlot)
        .Method("StopAllSlot", &M::StopAllSlot)
        .Method("StopBackground", [](M& m) { m.StopBackground(); })
        .Method("StopBackground", [](M& m, float fadeLength) { m.StopBackground(fadeLength); })
        .Method("StopAll", &M::StopAll)
        .Method("ModifyBackgroundVolume", &M::ModifyBackgroundVolume)
        .Method("RestoreBackgroundVolume", &M::RestoreBackgroundVolume)
        .Method("MuteSound", [](M&, engine::GameObject* obj) { M::MuteSound(obj); })
        .Method("GetSlotAudioLength", &M::GetSlotAudioLength);
}

void BindVoice(lua::Registry& r)
{
    r.Class<RecordVoiceClass>("RecordVoiceClass")
        .Constructor<>()
        .Field("redioclip", &RecordVoiceClass::redioclip)
        .StaticProperty("RecordFileName", [] { return std::string(RecordVoiceClass::RecordFileName); })
        .StaticProperty("microphoneName", [] { return std::string(RecordVoiceClass::microphoneName); })
        .StaticField("firstFrameTimeout", &RecordVoiceClass::firstFrameTimeout)
        .Method("StartRecord", &RecordVoiceClass::StartRecord)
        .Method("StopRecord", &RecordVoiceClass::StopRecord)
        .Method("ClearClipCache", &RecordVoiceClass::ClearClipCache);

    r.Class<WavUtility>("WavUtility")
        .StaticProperty("BlockSize_16Bit", [] { return WavUtility::BlockSize_16Bit; })
        .Static("FromAudioClip", [](const Clip& clip) { return WavUtility::FromAudioClip(clip); })
        .Static("FromAudioClip",
                [](const Clip& clip, bool saveAsFile, const std::string& filepath) {
                    return WavUtility::FromAudioClip(clip, saveAsFile, filepath);
                })
        .Static("ToAudioClip",
                [](std::string_view fileBytes, int offsetSamples, const std::string& name) {
                    return WavUtility::ToAudioClip(AsBytes(fileBytes), offsetSamples, name);
                })
        .Static("ToAudioClipFromString", &WavUtility::ToAudioClipFromString)
        .Static("BitDepth", &WavUtility::BitDepth);
}

} // namespace

void BindAudio(lua::Registry& r)
{
    BindAudioManager(r);
    BindVoice(r);
}

} // namespace tilehost::host
