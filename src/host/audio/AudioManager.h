#pragma once
// The one component through which the scripts play sound (on "DOV/AudioManager"): background
// music with cross-fades, an effect source for fire-and-forget effects, and a growing pool of
// slot sources for sounds the scripts address later by number. Clips are loaded by name. The
// user's settings (music and sound switches and volumes) are set by the scripts after start.
// Clips come from the resource manager (kind Audio), through bundles or the packaged resources.
// Main thread.
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"

#include <memory>
#include <string>
#include <vector>

namespace tilehost::engine {
class AudioClip;
class AudioSource;
class ComponentRegistry;
class GameObject;
} // namespace tilehost::engine

namespace tilehost::host {

using engine::AudioClip;
using engine::AudioSource;

// What a cross-fade is handed: the source, the clip at the end (none for a faded stop), the
// volume at the end, and the length of the whole fade in seconds.
struct CrossFadeSoundParam {
    engine::Handle<AudioSource> source;
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    float fadeLength = 0;
};

class AudioManager : public engine::Behaviour {
  public:
    static float soundVolumeFactor; // extra factor of effects played with Play (0.6)
    bool forceMute = false;         // holds the listener volume at 0

    // The component on "DOV/AudioManager", created when missing (looked up on every call).
    static AudioManager* GetInstance();

    bool GetMusic() const { return m_enableMusic; }
    void SetMusic(bool value); // mutes the background source; it keeps playing
    float GetMusicVolume() const { return m_musicVolume; }
    void SetMusicVolume(float value);
    bool GetSound() const { return m_enableSound; }
    void SetSound(bool value) { m_enableSound = value; } // consulted when a sound starts
    float GetSoundVolume() const { return m_soundVolume; }
    void SetSoundVolume(float value) { m_soundVolume = value; }
    bool GetMute() const;
    void SetMute(bool value);

    void Play(const std::string& name, float volume);
    void Play(const std::string& name, int count, float volume);
    void Play(const std::string& name, int count, AudioSource* source, float volume);
    AudioSource* PlayInSlot(const std::string& name, bool isLoop, float volume);
    void PlayOneShot(const std::string& name, float volume);
    void PlayBackground(const std::string& name, float volume, float fadeLength);

    void PauseBackground();
    void PauseAllSlot();
    void PauseAll();
    void ResumeBackground();
    void ResumeAllSlot();
    void ResumeAll();
    void StopSoundEffect();
    void StopBySlot(int slot);
    void StopAllSlot();
    void StopBackground();
    void StopBackground(float fadeLength);
    void StopAll();

    void ModifyBackgroundVolume(float volume);
    void RestoreBackgroundVolume();
    static void MuteSound(engine::GameObject* obj);
    float GetSlotAudioLength(int slot) const;

    // `name` with its last character replaced by a uniform 1..count, when count ≥ 2.
    static std::string RandomAudioClip(const std::string& name, int count);

    AudioSource* BackgroundSource() const { return m_bgAS.Get(); }
    AudioSource* EffectSource() const { return m_effectAS.Get(); }
    int SlotCount() const { return static_cast<int>(m_slotAS.size()); }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    std::shared_ptr<AudioClip> LoadClip(const std::string& name) const;
    AudioSource* TakeSlot();
    void StopCrossFade();
    void DoPlay(const std::string& name, AudioSource* source, bool isOneShot, float volume, float fadeLength);
    engine::Task DoOncePlay(std::string name, engine::Handle<AudioSource> source, float volume);
    engine::Task CrossFadeSound(CrossFadeSoundParam param);

    bool m_enableMusic = true;
    bool m_enableSound = true;
    bool m_isPaused = false;
    float m_musicVolume = 1;
    float m_soundVolume = 1;
    float m_bgVolume = 1;
    engine::Handle<AudioSource> m_bgAS;
    engine::Handle<AudioSource> m_effectAS;
    std::vector<engine::Handle<AudioSource>> m_slotAS;
    engine::TaskHandle m_crossFade;
    static engine::Handle<AudioManager> m_instance;
};

void RegisterAudioManagerComponents(engine::ComponentRegistry& registry);

} // namespace tilehost::host
