/*
 * Registers the audio classes with the script registry: the manager that plays sounds and music,
 * the voice recorder and the WAV converter. BindAudio hands one registry to two helpers, each of
 * which builds its classes as a chain of calls where a Doc text follows the entry it describes.
 * Members with a single signature are given by address, while lambdas pick an overload, fix the
 * argument list or turn script values into host types. The functions are only handed over here,
 * not called, so binding by itself asks for no manager and starts no recording. The Doc texts have
 * to be kept in step with the signatures by hand.
 */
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
    // The view borrows the string's memory and copies nothing, so it must not be kept after the
    // string is gone. The length comes from the string_view and not from a terminator, so zero
    // bytes inside the data survive: a string of 44 bytes with zeros among them gives a view of 44
    // bytes.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Shared and per-object state are bound differently here: soundVolumeFactor is a static and so one
// value for the whole process, while forceMute belongs to the manager object it is set on.
void BindAudioManager(lua::Registry& r)
{
    using M = AudioManager;
    // Several script names cover more than one parameter list. Play is registered three times,
    // with 2, 3 and 4 arguments, and StopBackground twice, with 0 and 1; the lambdas spell out
    // which C++ call each form makes, since the bare address of an overloaded member would be
    // ambiguous. MuteSound is a static function in C++ but is registered as a method, so its
    // lambda takes the manager and ignores it. Music, the volumes and Mute go through getter and
    // setter pairs, so assigning one runs manager code, whereas forceMute is a plain field and a
    // write only stores the value.
    r.Class<M>("KSV.AudioManager")
        .Base<engine::Behaviour>()
        .Static("GetInstance", &M::GetInstance)
        .Doc("the audio manager on \"DOV/AudioManager\", made on first use")
        .StaticField("soundVolumeFactor", &M::soundVolumeFactor)
        .Doc("extra factor of the effects Play plays")
        .Field("forceMute", &M::forceMute)
        .Doc("holds the listener volume at 0 while true")
        .Property("Music", &M::GetMusic, &M::SetMusic)
        .Doc("the music switch (off mutes the background, which keeps playing)")
        .Property("MusicVolume", &M::GetMusicVolume, &M::SetMusicVolume)
        .Doc("the music volume, 0 to 1")
        .Property("Sound", &M::GetSound, &M::SetSound)
        .Doc("the sound switch, consulted when a sound starts")
        .Property("SoundVolume", &M::GetSoundVolume, &M::SetSoundVolume)
        .Doc("the sound volume, 0 to 1")
        .Property("Mute", &M::GetMute, &M::SetMute)
        .Doc("mutes everything (the listener volume at 0)")
        .Method("Play", [](M& m, const std::string& name, float volume) { m.Play(name, volume); })
        .Doc("name, volume", "plays the clip name on the effect source")
        .Method("Play",
                [](M& m, const std::string& name, int count, float volume) { m.Play(name, count, volume); })
        .Doc("name, count, volume", "plays name with its last character replaced by a random 1..count")
        .Method("Play", [](M& m, const std::string& name, int count, AudioSource* source,
                           float volume) { m.Play(name, count, source, volume); })
        .Doc("name, count, source, volume", "the same on the audio source given")
        .Method("PlayInSlot", &M::PlayInSlot)
        .Doc("name, isLoop, volume", "plays name on a free slot source (looping when asked); the source")
        .Method("PlayOneShot", &M::PlayOneShot)
        .Doc("name, volume", "plays name once on a slot that is freed when it ends")
        .Method("PlayBackground", &M::PlayBackground)
        .Doc("name, volume, fadeLength",
             "plays name as the background music, cross-fading over fadeLength seconds")
        .Method("PauseBackground", &M::PauseBackground)
        .Doc("pauses the background music")
        .Method("PauseAllSlot", &M::PauseAllSlot)
        .Doc("pauses every slot source")
        .Method("PauseAll", &M::PauseAll)
        .Doc("pauses the music and every slot")
        .Method("ResumeBackground", &M::ResumeBackground)
        .Doc("resumes the background music")
        .Method("ResumeAllSlot", &M::ResumeAllSlot)
        .Doc("resumes every slot source")
        .Method("ResumeAll", &M::ResumeAll)
        .Doc("resumes the music and every slot")
        .Method("StopSoundEffect", &M::StopSoundEffect)
        .Doc("stops the effect source")
        .Method("StopBySlot", &M::StopBySlot)
        .Doc("slot", "stops the slot source number slot")
        .Method("StopAllSlot", &M::StopAllSlot)
        .Doc("stops every slot source")
        .Method("StopBackground", [](M& m) { m.StopBackground(); })
        .Doc("stops the background music")
        .Method("StopBackground", [](M& m, float fadeLength) { m.StopBackground(fadeLength); })
        .Doc("fadeLength", "fades the background music out over fadeLength seconds")
        .Method("StopAll", &M::StopAll)
        .Doc("stops the music and every slot")
        .Method("ModifyBackgroundVolume", &M::ModifyBackgroundVolume)
        .Doc("volume", "scales the background music to volume times the music volume")
        .Method("RestoreBackgroundVolume", &M::RestoreBackgroundVolume)
        .Doc("back to the music volume setting")
        .Method("MuteSound", [](M&, engine::GameObject* obj) { M::MuteSound(obj); })
        .Doc("obj", "mutes the active audio sources on obj and below it")
        .Method("GetSlotAudioLength", &M::GetSlotAudioLength)
        .Doc("slot", "the length in seconds of the clip on slot source number slot (-1: no such slot)");
}

// Recorder and converter are independent registrations that share only the clip type: the clip a
// recorder leaves in redioclip is the kind of object FromAudioClip takes.
void BindVoice(lua::Registry& r)
{
    // The empty Constructor lets scripts make their own recorders, unlike the manager, which is
    // reached through GetInstance. RecordFileName and microphoneName have a getter and no setter,
    // and each read builds a new std::string, so a script gets its own copy. firstFrameTimeout is
    // bound by address instead, as one value shared by every recorder.
    r.Class<RecordVoiceClass>("RecordVoiceClass")
        .Constructor<>()
        .Doc("a recorder with no recording")
        .Field("redioclip", &RecordVoiceClass::redioclip)
        .Doc("the clip of the current recording; after a saved stop, the trimmed clip")
        .StaticProperty("RecordFileName", [] { return std::string(RecordVoiceClass::RecordFileName); })
        .Doc("the file name of a saved recording, {0} the uid")
        .StaticProperty("microphoneName", [] { return std::string(RecordVoiceClass::microphoneName); })
        .Doc("the microphone used: always the default one (\"\")")
        .StaticField("firstFrameTimeout", &RecordVoiceClass::firstFrameTimeout)
        .Doc("seconds StartRecord waits for the microphone's first frame")
        .Method("StartRecord", &RecordVoiceClass::StartRecord)
        .Doc("maxRecordTime", "starts recording up to maxRecordTime seconds; false without a microphone")
        .Method("StopRecord", &RecordVoiceClass::StopRecord)
        .Doc("uid, recordLoclPath, isSave", "ends the recording and, with isSave, saves it as "
                                            "recordLoclPath/recordFile<uid>.mp3; its seconds")
        .Method("ClearClipCache", &RecordVoiceClass::ClearClipCache)
        .Doc("recordLoclPath", "deletes the folder of saved recordings (inside the data folders only)");

    // BlockSize_16Bit is returned by value from a lambda, so the constant needs no address of its
    // own. Both converters that come in more than one form, or take raw bytes, go through lambdas;
    // the remaining two match a script call as they are.
    r.Class<WavUtility>("WavUtility")
        .StaticProperty("BlockSize_16Bit", [] { return WavUtility::BlockSize_16Bit; })
        .Doc("bytes per 16-bit sample")
        .Static("FromAudioClip", [](const Clip& clip) { return WavUtility::FromAudioClip(clip); })
        .Doc("audioClip", "the clip as the bytes of a 16-bit PCM WAV file")
        .Static("FromAudioClip",
                [](const Clip& clip, bool saveAsFile, const std::string& filepath) {
                    // The arguments are passed on unchanged, filepath included when saveAsFile is
                    // false. The result is returned in either case, so a script that saves a file
                    // also gets the bytes.
                    return WavUtility::FromAudioClip(clip, saveAsFile, filepath);
                })
        .Doc("audioClip, saveAsFile, filepath", "the same, also written to filepath when saveAsFile")
        .Static("ToAudioClip",
                [](std::string_view fileBytes, int offsetSamples, const std::string& name) {
                    // Without this wrapper the converter's byte view could not be filled from a
                    // Lua string. The view points into the script's own string, which lasts for
                    // the call as its argument.
                    return WavUtility::ToAudioClip(AsBytes(fileBytes), offsetSamples, name);
                })
        .Doc("fileBytes, offsetSamples, name",
             "a clip named name from WAV bytes (offsetSamples has no effect)")
        .Static("ToAudioClipFromString", &WavUtility::ToAudioClipFromString)
        .Doc("filePath", "the WAV file as a clip, when it lies in the data folders; else nil")
        .Static("BitDepth", &WavUtility::BitDepth)
        .Doc("audioClip", "samples x channels x length / frequency, rounded");
}

} // namespace

// The one entry point for audio; a new audio class needs its own helper called from here, or a
// place in one of the two below.
void BindAudio(lua::Registry& r)
{
    BindAudioManager(r);
    BindVoice(r);
}

} // namespace tilehost::host
