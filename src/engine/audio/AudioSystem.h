#pragma once
// The engine's audio: one mixer, one output device and the microphone, attached to an Engine.
// Each frame (in the render phase, after updates and tasks have issued their commands) the
// clocked output mixes the frame's share of audio and the microphone takes what was captured.
//
//     AudioSettings settings;                       // clocked output, no microphone
//     settings.recordPath = "mix.wav";              // and what was mixed goes to a file
//     AudioSystem& audio = AudioSystem::Install(engine, settings);
//
// Sources made on an engine without one get a default system (clocked output, nothing kept).
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/Microphone.h"
#include "engine/audio/MixRecorder.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tilehost::engine {

class Engine;

struct AudioSettings {
    enum class Output {
        Clock, // mixed on the main thread as the game clock advances (headless, deterministic)
        Null,  // consumed at real time by a thread, and dropped
        Sdl,   // the SDL audio device; the null output when none opens
    };
    Output output = Output::Clock;
    int rate = 48000;
    std::string recordPath; // Clock: also written to this WAV file (32-bit float stereo)
    bool keepMix = false;   // Clock: also kept in memory (Mixed())

    enum class Microphone { None, Sdl, File };
    Microphone microphone = Microphone::None;
    std::string microphonePath; // File: the sound file standing in for the microphone
    bool microphoneLoop = true; // File: start again at its end, else silence
};

class AudioSystem {
  public:
    AudioSystem(Engine& engine, const AudioSettings& settings);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Makes the engine's audio system (replacing one it had). Throws tilehost::Error when the
    // record file cannot be written or the microphone file read.
    static AudioSystem& Install(Engine& engine, const AudioSettings& settings);
    // The engine's audio system, made with default settings when it has none.
    static AudioSystem& Of(Engine& engine);

    std::shared_ptr<AudioMixer> Mixer() const { return m_mixer; }
    Microphone& GetMicrophone() { return m_microphone; }
    const char* OutputKind() const { return m_output->Kind(); }
    // keepMix: every stereo frame mixed so far, interleaved.
    const std::vector<float>& Mixed() const { return m_mixed; }

    // AudioListener: the global volume and pause, applied to everything.
    void SetListener(float volume, bool paused);
    float ListenerVolume() const { return m_listenerVolume; }
    bool ListenerPaused() const { return m_listenerPaused; }

  private:
    void OnFrame();

    Engine& m_engine;
    std::shared_ptr<AudioMixer> m_mixer;
    std::unique_ptr<MixRecorder> m_recorder;
    std::vector<float> m_mixed;
    std::unique_ptr<AudioOutput> m_output;
    Microphone m_microphone;
    std::uint64_t m_phase = 0;
    float m_listenerVolume = 1;
    bool m_listenerPaused = false;
};

} // namespace tilehost::engine
