#pragma once
// The software mixer. The main thread describes sources through commands; whichever thread
// drives the output device calls Mix, which applies the commands that arrived and adds every
// playing voice into stereo float frames at the output rate.
//
// Commands cross threads through a short lock: Send holds it for one push_back, and Mix only
// try_locks it to swap the pending list for its own (O(1)), so the audio thread never waits and
// the main thread waits at most for a swap. A lock-free ring would need fixed-size commands;
// ours carry shared clip data, and clip data the audio thread drops goes back to the main
// thread to be freed there, so the audio thread never frees memory.
//
// What the audio thread knows of a source (playing, position) is published in atomics.
#include "engine/audio/Pcm.h"
#include "engine/audio/VoiceMixing.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tilehost::engine {

using SourceId = std::uint64_t;

// How a source is heard. Volumes are linear gains, clamped to 0..1 when mixed; pitch scales the
// playback rate (clamped to 0..3).
struct SourceParams {
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
};

// A source as the audio thread last left it; read by the main thread.
struct SourceStatus {
    std::atomic<std::uint64_t> applied{0}; // serial of the last command applied
    std::atomic<bool> playing{false};      // a voice sounds (not paused, not finished)
    std::atomic<double> position{0};       // the assigned clip's voice, in clip frames
};

struct MixerCommand {
    enum class Kind { Add, Params, Play, Resume, OneShot, Pause, Stop, Seek, Remove, Listener };
    Kind kind = Kind::Params;
    SourceId source = 0;
    std::uint64_t serial = 0;
    SourceParams params;
    PcmView pcm;
    float scale = 1;                      // OneShot: the volume scale
    double position = 0;                  // Seek: clip frames
    bool paused = false;                  // Listener
    float volume = 1;                     // Listener
    std::shared_ptr<SourceStatus> status; // Add
};

class AudioMixer {
  public:
    static constexpr int kChannels = 2;

    explicit AudioMixer(int outputRate);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int OutputRate() const { return m_outputRate; }

    // Main thread: a new source id with its published status.
    SourceId AddSource(std::shared_ptr<SourceStatus> status);
    // Main thread: queues a command; returns its serial.
    std::uint64_t Send(MixerCommand command);

    // The device's thread: `frames` stereo frames into `out`, every sample in [-1, 1].
    void Mix(float* out, int frames);

  private:
    struct Voice {
        PcmView pcm;
        VoiceCursor cursor;
        float scale = 1;
        float gain = -1; // the gain the last block ended at; -1 before the first block
    };
    struct Source {
        SourceId id = 0;
        SourceParams params;
        bool paused = false;
        bool hasMain = false;
        Voice main;
        std::vector<Voice> oneShots;
        std::shared_ptr<SourceStatus> status;
    };

    void TakeCommands();
    void Apply(const MixerCommand& command);
    Source* Find(SourceId id);
    void Release(PcmView& pcm);
    bool MixOne(Voice& voice, const Source& source, bool loop, float* out, int frames);
    void Publish(const Source& source, std::uint64_t serial);

    const int m_outputRate;
    std::atomic<std::uint64_t> m_nextSerial{1};
    std::atomic<SourceId> m_nextSource{1};

    std::mutex m_lock;                                   // guards the two lists below
    std::vector<MixerCommand> m_pending;                 // filled by Send
    std::vector<std::shared_ptr<const void>> m_released; // emptied by Send, on the main thread

    // Audio thread only.
    std::vector<MixerCommand> m_working;
    std::vector<std::shared_ptr<const void>> m_toRelease;
    std::vector<Source> m_sources;
    float m_listenerVolume = 1;
    bool m_listenerPaused = false;
};

} // namespace tilehost::engine
