#pragma once
// A sound player on a game object: an assigned clip played (and looped) with a volume, pitch
// and mute flag, plus any number of overlapping one-shots that leave the assigned clip alone.
// Everything a source does is a command to the engine's mixer; what the mixer reports back
// (playing, position) is read without waiting for it, and until the mixer has caught up with
// the latest command the source answers from what that command will do.
#include "engine/audio/AudioMixer.h"
#include "engine/scene/Behaviour.h"

#include <memory>

namespace tilehost::engine {

class AudioClip;
class ComponentRegistry;

class AudioSource : public Behaviour {
  public:
    const std::shared_ptr<AudioClip>& GetClip() const { return m_clip; }
    // A new clip stops what the source plays; none leaves it without a clip.
    void SetClip(std::shared_ptr<AudioClip> clip);

    float GetVolume() const { return m_params.volume; }
    void SetVolume(float volume); // clamped to 0..1
    float GetPitch() const { return m_params.pitch; }
    void SetPitch(float pitch); // clamped to 0..3
    bool GetLoop() const { return m_params.loop; }
    void SetLoop(bool loop);
    bool GetMute() const { return m_params.mute; }
    void SetMute(bool mute);

    // A source paused while it played continues where it paused; otherwise the clip starts
    // from its beginning.
    void Play();
    void Pause();
    void UnPause();
    // Ends the clip and every one-shot; the clip stays assigned.
    void Stop();
    // Plays `clip` once over whatever else plays, at volume × volumeScale.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);

    // The clip or a one-shot sounds (false while paused).
    bool IsPlaying() const;
    // The assigned clip's playback position in seconds; setting it seeks.
    double GetTime() const;
    void SetTime(double seconds);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void Send(MixerCommand command, bool expectPlaying);
    void SendParams();

    std::shared_ptr<AudioClip> m_clip;
    SourceParams m_params;
    std::weak_ptr<AudioMixer> m_mixer;
    std::shared_ptr<SourceStatus> m_status = std::make_shared<SourceStatus>();
    SourceId m_id = 0;
    std::uint64_t m_lastSerial = 0;
    bool m_expectPlaying = false; // what the last command will leave
    double m_expectPosition = 0;  // in clip frames
    bool m_paused = false;
    bool m_playingWhenPaused = false;
};

// The point the scene is heard from: the global volume and pause of everything that plays.
class AudioListener : public Behaviour {
  public:
    static float GetVolume();
    static void SetVolume(float volume); // what is mixed is clamped to 0..1
    static bool GetPause();
    static void SetPause(bool pause);
};

void RegisterAudioComponents(ComponentRegistry& registry);

} // namespace tilehost::engine
