/*
 * Plays sounds through three groups of audio sources on one object: one for effects, one looping
 * for background music, and a pool of slots that grows on demand. Awake must run first, as it
 * creates the first two and empties the pool. Play, PlayInSlot and PlayBackground meet in DoPlay,
 * which loads the clip and chooses a one-shot, a cross-fade or a plain start; PlayOneShot runs a
 * task on a slot instead. A slot counts as free while it has no clip. One task handle tracks the
 * background fade, and a running fade is stopped before another begins.
 */
#include "host/audio/AudioManager.h"

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "host/core/Common.h"
#include "host/resources/ResManager.h"
#include "host/resources/ResType.h"

namespace tilehost::host {

float AudioManager::soundVolumeFactor = 0.6f;
engine::Handle<AudioManager> AudioManager::m_instance;

// The cast gives null when the component returned is not an AudioManager, so the result can be
// null.
AudioManager* AudioManager::GetInstance()
{
    auto* manager = dynamic_cast<AudioManager*>(Common::AddDOVGameObject("AudioManager", "KSV.AudioManager"));
    m_instance = manager;
    return manager;
}

void AudioManager::Awake()
{
    engine::AudioListener::SetVolume(forceMute ? 0.0f : 1.0f);
    engine::GameObject& object = GetGameObject();
    m_effectAS = object.AddComponent<AudioSource>();
    m_bgAS = object.AddComponent<AudioSource>();
    m_bgAS->SetLoop(true);
    m_slotAS.clear();
    object.AddComponent<engine::AudioListener>();
}

void AudioManager::OnDestroy()
{
    m_instance = nullptr;
}

std::shared_ptr<AudioClip> AudioManager::LoadClip(const std::string& name) const
{
    if (name.empty()) return nullptr;
    try {
        // Anything that is not an audio clip counts as nothing.
        auto* clip = dynamic_cast<AudioClip*>(ResManager::GetInstance()->Load(ResType::Audio, name));
        // Shared ownership keeps the clip alive for as long as a source or a fade holds it.
        return clip ? std::static_pointer_cast<AudioClip>(clip->shared_from_this()) : nullptr;
    } catch (const std::exception& e) { // a clip that does not load plays nothing
        engine::LogWarning("[AudioManager.LoadClip]: " + name + ": " + e.what());
        return nullptr;
    }
}

void AudioManager::SetMusic(bool value)
{
    m_enableMusic = value;
    if (m_bgAS) m_bgAS->SetMute(!value);
}

void AudioManager::SetMusicVolume(float value)
{
    m_musicVolume = value;
    // The source gets the product of the track's own volume and the music setting: 0.5 and 0.8
    // give 0.4.
    if (m_bgAS) m_bgAS->SetVolume(m_bgVolume * value);
}

bool AudioManager::GetMute() const
{
    return engine::AudioListener::GetVolume() == 0.0f;
}

void AudioManager::SetMute(bool value)
{
    // The condition groups as (value || forceMute), so SetMute(false) stays silent while forceMute
    // is set.
    engine::AudioListener::SetVolume(value || forceMute ? 0.0f : 1.0f);
}

void AudioManager::Play(const std::string& name, float volume)
{
    // With a sound volume of 1, a volume of 0.5 and the initial factor 0.6, the effect plays at
    // 0.3. PlayInSlot and PlayOneShot leave the factor out.
    if (m_enableSound) DoPlay(name, m_effectAS.Get(), true, m_soundVolume * volume * soundVolumeFactor, 0);
}

void AudioManager::Play(const std::string& name, int count, float volume)
{
    Play(RandomAudioClip(name, count), volume);
}

void AudioManager::Play(const std::string& name, int count, AudioSource* source, float volume)
{
    DoPlay(RandomAudioClip(name, count), source, true, m_soundVolume * volume * soundVolumeFactor, 0);
}

// Returns null only when sound is off. If the clip does not load, the returned slot has no clip
// and the next TakeSlot may hand it out again.
AudioSource* AudioManager::PlayInSlot(const std::string& name, bool isLoop, float volume)
{
    if (!m_enableSound) return nullptr;
    AudioSource* slot = TakeSlot();
    slot->SetLoop(isLoop);
    DoPlay(name, slot, false, m_soundVolume * volume, 0);
    return slot;
}

void AudioManager::PlayOneShot(const std::string& name, float volume)
{
    if (!m_enableSound) return;
    StartTask(DoOncePlay(name, TakeSlot(), m_soundVolume * volume), "DoOncePlay");
}

void AudioManager::PlayBackground(const std::string& name, float volume, float fadeLength)
{
    // Remembered apart from the music setting, so SetMusicVolume and RestoreBackgroundVolume can
    // work out the product again later.
    m_bgVolume = volume;
    // A fade still running would later put its own clip over this one: a new fade replaces it
    // (DoPlay), and so does a plain start.
    if (fadeLength <= 0) StopCrossFade();
    DoPlay(name, m_bgAS.Get(), false, m_musicVolume * volume, fadeLength);
}

// Reuses the first live slot without a clip, otherwise appends one. Appending leaves the indexes
// of existing slots, which StopBySlot and GetSlotAudioLength take, unchanged.
AudioSource* AudioManager::TakeSlot()
{
    for (auto& slot : m_slotAS)
        if (slot && !slot->GetClip()) return slot.Get();
    AudioSource* added = GetGameObject().AddComponent<AudioSource>();
    m_slotAS.emplace_back(added);
    return added;
}

void AudioManager::DoPlay(const std::string& name, AudioSource* source, bool isOneShot, float volume,
                          float fadeLength)
{
    // Loading comes first, so a clip that fails to load leaves the source as it was.
    const std::shared_ptr<AudioClip> clip = LoadClip(name);
    if (!clip || source == nullptr) return;
    if (isOneShot) {
        source->PlayOneShot(clip, volume);
    } else if (fadeLength > 0) {
        // The same music is not restarted, unless a fade is on its way to something else.
        const bool fading = m_crossFade.IsRunning();
        if (!fading && source->GetClip() && source->GetClip()->Name() == clip->Name()) return;
        StopCrossFade();
        m_crossFade = StartTask(CrossFadeSound({source, clip, volume, fadeLength}), "CrossFadeSound");
    } else {
        source->SetVolume(volume);
        source->SetClip(clip);
        // While paused the clip is only put in place; ResumeAll starts it.
        if (!m_isPaused) source->Play();
    }
}

void AudioManager::StopCrossFade()
{
    if (m_crossFade.IsRunning()) StopTask(m_crossFade);
    m_crossFade = {};
}

void AudioManager::PauseBackground()
{
    if (m_bgAS) m_bgAS->Pause();
}

void AudioManager::PauseAllSlot()
{
    for (auto& slot : m_slotAS)
        if (slot) slot->Pause();
}

void AudioManager::PauseAll()
{
    // Also holds back plain starts made in DoPlay from now on. PauseBackground and PauseAllSlot
    // alone leave this flag as it is.
    m_isPaused = true;
    PauseBackground();
    PauseAllSlot();
}

void AudioManager::ResumeBackground()
{
    if (m_bgAS) m_bgAS->Play();
}

void AudioManager::ResumeAllSlot()
{
    // Free slots have nothing to play, and slots that are already playing are left alone.
    for (auto& slot : m_slotAS)
        if (slot && slot->GetClip() && !slot->IsPlaying()) slot->Play();
}

void AudioManager::ResumeAll()
{
    m_isPaused = false;
    ResumeBackground();
    ResumeAllSlot();
}

void AudioManager::StopSoundEffect()
{
    if (m_effectAS) m_effectAS->Stop();
}

void AudioManager::StopBySlot(int slot)
{
    if (slot < 0 || slot >= SlotCount() || !m_slotAS[static_cast<std::size_t>(slot)]) return;
    AudioSource& source = *m_slotAS[static_cast<std::size_t>(slot)].Get();
    source.Stop();
    // Dropping the clip is what makes the slot free for TakeSlot.
    source.SetClip(nullptr);
}

void AudioManager::StopAllSlot()
{
    for (int i = 0; i < SlotCount(); ++i)
        StopBySlot(i);
}

void AudioManager::StopBackground()
{
    // A fade left running would go on working on the source after it was cleared.
    StopCrossFade();
    if (!m_bgAS) return;
    m_bgAS->Stop();
    // Without a clip, a later PlayBackground with a fade is not taken for the same music and
    // skipped.
    m_bgAS->SetClip(nullptr);
}

void AudioManager::StopBackground(float fadeLength)
{
    if (fadeLength <= 0) {
        StopBackground();
        return;
    }
    StopCrossFade();
    // A null clip at volume 0 makes this a fade to silence rather than to another track.
    m_crossFade = StartTask(CrossFadeSound({m_bgAS, nullptr, 0, fadeLength}), "CrossFadeSound");
}

void AudioManager::StopAll()
{
    StopBackground();
    StopAllSlot();
}

// Leaves m_bgVolume untouched so that RestoreBackgroundVolume can return to it. With a music
// volume of 0.8 and m_bgVolume 0.5, a call with 0.25 sets 0.2 and restoring sets 0.4.
void AudioManager::ModifyBackgroundVolume(float volume)
{
    if (m_bgAS) m_bgAS->SetVolume(m_musicVolume * volume);
}

void AudioManager::RestoreBackgroundVolume()
{
    if (m_bgAS) m_bgAS->SetVolume(m_musicVolume * m_bgVolume);
}

void AudioManager::MuteSound(engine::GameObject* obj)
{
    if (obj == nullptr) return;
    for (AudioSource* source : obj->GetComponentsInChildren<AudioSource>(false))
        source->SetMute(true);
}

// -1 means there is no slot with that index; 0 means the slot is empty or its source is gone.
float AudioManager::GetSlotAudioLength(int slot) const
{
    if (slot < 0 || slot >= SlotCount()) return -1;
    const AudioSource* source = m_slotAS[static_cast<std::size_t>(slot)].Get();
    if (source == nullptr || !source->GetClip()) return 0;
    return static_cast<float>(source->GetClip()->Length());
}

void RegisterAudioManagerComponents(engine::ComponentRegistry& registry)
{
    // GetInstance passes this same name to AddDOVGameObject, so change both together.
    registry.Register<AudioManager>("KSV.AudioManager").Application().DisallowMultiple();
}

} // namespace tilehost::host
