/*
 * Mixes sources from state that other code changes through queued commands. A block starts by
 * taking and applying the waiting commands in order, then adds each source's main voice and
 * one-shots into a cleared buffer, publishes the status and clamps the result. Clip references
 * dropped along the way collect in m_toRelease, move to m_released under the lock, and are let go
 * by a later Send.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/core/Error.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tilehost::engine {

namespace {
constexpr float kMaxPitch = 3;

float ClampVolume(float v)
{
    return std::clamp(v, 0.0f, 1.0f); // NaN ends up as 0 through the comparisons below
}
} // namespace

AudioMixer::AudioMixer(int outputRate) : m_outputRate(outputRate)
{
    if (outputRate < 1000 || outputRate > 384000)
        throw Error("audio output rate must be 1000..384000 Hz, got " + std::to_string(outputRate));
    // The two command lists trade places in TakeCommands, so both get room up front.
    m_pending.reserve(256);
    m_working.reserve(256);
    m_sources.reserve(64);
}

SourceId AudioMixer::AddSource(std::shared_ptr<SourceStatus> status)
{
    // The id can be used at once: later commands queue behind this Add, so the source exists by
    // the time they are applied.
    const SourceId id = m_nextSource++;
    MixerCommand add;
    add.kind = MixerCommand::Kind::Add;
    add.source = id;
    add.status = std::move(status);
    Send(std::move(add));
    return id;
}

std::uint64_t AudioMixer::Send(MixerCommand command)
{
    command.serial = m_nextSerial++;
    const std::uint64_t serial = command.serial;
    std::vector<std::shared_ptr<const void>> released;
    {
        std::lock_guard lock(m_lock);
        m_pending.push_back(std::move(command));
        released.swap(m_released);
    }
    return serial; // `released` frees the clips the audio thread let go, here and outside the lock
}

void AudioMixer::TakeCommands()
{
    if (!m_lock.try_lock()) return; // the main thread is pushing: take them next block
    m_working.swap(m_pending);
    // Swaps only into an empty list, otherwise clips waiting for Send would come back to this
    // thread. Until then m_toRelease keeps them.
    if (!m_toRelease.empty() && m_released.empty()) m_released.swap(m_toRelease);
    m_lock.unlock();
    for (const MixerCommand& command : m_working)
        Apply(command);
    // Apply copied the views it needed, so the commands' own references are handed over too;
    // otherwise clear() might drop the last one here.
    for (MixerCommand& command : m_working)
        Release(command.pcm);
    m_working.clear();
}

void AudioMixer::Release(PcmView& pcm)
{
    if (pcm.owner) m_toRelease.push_back(std::move(pcm.owner));
    pcm = {};
}

AudioMixer::Source* AudioMixer::Find(SourceId id)
{
    for (Source& s : m_sources)
        if (s.id == id) return &s;
    return nullptr;
}

void AudioMixer::Apply(const MixerCommand& command)
{
    using Kind = MixerCommand::Kind;
    if (command.kind == Kind::Listener) {
        m_listenerVolume = ClampVolume(command.volume);
        m_listenerPaused = command.paused;
        return;
    }
    if (command.kind == Kind::Add) {
        Source source;
        source.id = command.source;
        source.status = command.status;
        m_sources.push_back(std::move(source));
        Publish(m_sources.back(), command.serial);
        return;
    }
    Source* source = Find(command.source);
    if (source == nullptr) return;
    switch (command.kind) {
    case Kind::Params:
        source->params = command.params;
        break;
    case Kind::Play:
        Release(source->main.pcm);
        // The cursor is reset, and gain -1 marks a voice not yet mixed. One-shots already sounding
        // go on.
        source->main = Voice{command.pcm, {}, 1, -1};
        source->hasMain = static_cast<bool>(command.pcm);
        source->paused = false;
        break;
    case Kind::Resume:
        source->paused = false;
        break;
    case Kind::OneShot:
        if (command.pcm) source->oneShots.push_back(Voice{command.pcm, {}, command.scale, -1});
        break;
    case Kind::Pause:
        source->paused = true;
        break;
    case Kind::Stop:
        Release(source->main.pcm);
        source->hasMain = false;
        for (Voice& v : source->oneShots)
            Release(v.pcm);
        source->oneShots.clear();
        source->paused = false;
        break;
    case Kind::Seek:
        if (source->hasMain)
            source->main.cursor.position =
                std::clamp(command.position, 0.0, static_cast<double>(source->main.pcm.frames));
        break;
    case Kind::Remove: {
        source->status->playing = false;
        Release(source->main.pcm);
        for (Voice& v : source->oneShots)
            Release(v.pcm);
        // Erasing invalidates `source`, so this case returns without reaching the Publish below.
        const auto index = source - m_sources.data();
        m_sources.erase(m_sources.begin() + index);
        return;
    }
    default:
        break;
    }
    Publish(*source, command.serial);
}

void AudioMixer::Publish(const Source& source, std::uint64_t serial)
{
    SourceStatus& status = *source.status;
    status.playing = !source.paused && (source.hasMain || !source.oneShots.empty());
    status.position = source.hasMain ? source.main.cursor.position : 0.0;
    // Stored last, so a reader that sees this serial also sees playing and position values at
    // least as new. Serials start at 1, which leaves 0 to mark a publish after mixing, with no new
    // command.
    if (serial != 0) status.applied = serial;
}

bool AudioMixer::MixOne(Voice& voice, const Source& source, bool loop, float* out, int frames)
{
    const float target =
        source.params.mute ? 0.0f
                           : ClampVolume(source.params.volume) * ClampVolume(voice.scale) * m_listenerVolume;
    const float from = voice.gain < 0 ? target : voice.gain; // a new voice starts at its level
    // Kept as the next block's starting gain, so a volume change reaches MixVoice as a from-to
    // pair instead of a jump.
    voice.gain = target;
    const double pitch = std::clamp(static_cast<double>(source.params.pitch), 0.0, double{kMaxPitch});
    // Clip frames per output frame: a 22050 Hz clip at 44100 Hz output gives 0.5 at pitch 1 and 1
    // at pitch 2.
    const double step = pitch * voice.pcm.frequency / m_outputRate;
    return MixVoice(voice.pcm, voice.cursor, step, loop, from, target, out, frames);
}

void AudioMixer::Mix(float* out, int frames)
{
    TakeCommands();
    std::memset(out, 0, sizeof(float) * static_cast<std::size_t>(frames) * kChannels);
    // Commands were already applied above, so an unpause gets through; until then the output is
    // silence and voices keep their positions.
    if (m_listenerPaused) return;
    for (Source& source : m_sources) {
        if (!source.paused) {
            if (source.hasMain && !MixOne(source.main, source, source.params.loop, out, frames)) {
                Release(source.main.pcm);
                source.hasMain = false;
            }
            for (std::size_t i = 0; i < source.oneShots.size();) {
                if (MixOne(source.oneShots[i], source, false, out, frames)) {
                    ++i;
                    continue;
                }
                // The finished voice is erased and the next one slides into index i, so i stays.
                Release(source.oneShots[i].pcm);
                source.oneShots.erase(source.oneShots.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        Publish(source, 0);
    }
    ClampBlock(out, frames * kChannels);
}

} // namespace tilehost::engine
