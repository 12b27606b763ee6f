// The mixer on plain sample buffers, driven block by block as a device would.
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace tilehost::engine {
namespace {

constexpr int kRate = 48000;

// One mixer with one source. The status is shared: the mixer writes to it and the tests read it.
// `id` comes last because its initialiser uses both members above it.
struct Mix {
    AudioMixer mixer{kRate};
    std::shared_ptr<SourceStatus> status = std::make_shared<SourceStatus>();
    SourceId id = mixer.AddSource(status);

    // `scale` matters for one-shots; the other kinds are sent with its default.
    void Send(MixerCommand::Kind kind, PcmView pcm = {}, float scale = 1)
    {
        MixerCommand c;
        c.kind = kind;
        c.source = id;
        c.pcm = std::move(pcm);
        c.scale = scale;
        mixer.Send(std::move(c));
    }
    // Replaces all parameters at once, in the order volume, pitch, loop, mute, so a test must
    // repeat the values it wants to keep.
    void Params(SourceParams p)
    {
        MixerCommand c;
        c.kind = MixerCommand::Kind::Params;
        c.source = id;
        c.params = p;
        mixer.Send(std::move(c));
    }
    // One call is one mixer block. Volume changes ramp over a block, so splitting the same frames
    // into other calls changes the samples.
    std::vector<float> Run(int frames)
    {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        mixer.Mix(out.data(), frames);
        return out;
    }
};

PcmView Constant(float value, int frames, int channels = 1, int rate = kRate)
{
    return PcmView::Of(std::vector<float>(static_cast<std::size_t>(frames) * channels, value), channels,
                       rate);
}

// Values are i / frames, so a sample tells the clip position it was read from.
PcmView Ramp(int frames, int rate)
{
    std::vector<float> s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<float>(i) / static_cast<float>(frames);
    return PcmView::Of(std::move(s), 1, rate);
}

TEST(AudioMixer, MonoGoesToBothSidesAtTheSourceVolume)
{
    Mix m;
    m.Params({0.5f, 1, false, false});
    m.Send(MixerCommand::Kind::Play, Constant(0.8f, 100));
    // Both sides are checked, as the loop runs over all 20 interleaved samples: 0.8 * 0.5 = 0.4.
    // There is no ramp in the first block.
    const auto out = m.Run(10);
    for (float v : out)
        EXPECT_FLOAT_EQ(v, 0.4f);
    EXPECT_TRUE(m.status->playing);
    EXPECT_DOUBLE_EQ(m.status->position, 10);
}

TEST(AudioMixer, StereoKeepsItsSidesAndAClipEndsWhereItEnds)
{
    Mix m;
    m.Send(MixerCommand::Kind::Play, PcmView::Of({0.1f, -0.2f, 0.3f, -0.4f}, 2, kRate));
    const auto out = m.Run(4);
    // Two stereo frames fill half of the block, the rest is silence, and the source stops playing
    // within that same block.
    EXPECT_EQ(out, (std::vector<float>{0.1f, -0.2f, 0.3f, -0.4f, 0, 0, 0, 0}));
    EXPECT_FALSE(m.status->playing);
}

TEST(AudioMixer, LinearInterpolationResamplesToTheOutputRate)
{
    Mix m; // a 24 kHz ramp read at 48 kHz: every other output frame lies halfway
    m.Send(MixerCommand::Kind::Play, Ramp(100, kRate / 2));
    const auto out = m.Run(50);
    for (int i = 0; i < 50; ++i)
        EXPECT_NEAR(out[static_cast<std::size_t>(2 * i)], (i * 0.5) / 100.0, 1e-6) << i;
    // The position counts clip frames, not output frames: 50 outputs at half the rate are 25.
    EXPECT_DOUBLE_EQ(m.status->position, 25);
}

TEST(AudioMixer, PitchScalesTheRateAndLoopingWraps)
{
    Mix m;
    m.Params({1, 2, true, false});
    m.Send(MixerCommand::Kind::Play, Ramp(10, kRate));
    // After position 8 comes 10, which is the clip's length and therefore wraps to 0.
    const auto out = m.Run(8); // positions 0 2 4 6 8 0 2 4
    const float expected[] = {0, 0.2f, 0.4f, 0.6f, 0.8f, 0, 0.2f, 0.4f};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(out[static_cast<std::size_t>(2 * i)], expected[i], 1e-6) << i;
    EXPECT_TRUE(m.status->playing);
}

TEST(AudioMixer, VolumesAreClampedAndTheSumIsLimitedAtTheOutput)
{
    struct Case {
        float volume, scale, sample;
        float expected;
    };
    const Case cases[] = {
        {2.0f, 1, 0.5f, 0.5f},  // volume above 1 counts as 1
        {-0.1f, 1, 0.5f, 0.0f}, // the last step of a fade-out can go below 0
        {1, 3.0f, 0.5f, 0.5f},  // a one-shot scale above 1 counts as 1
        {1, 1, 0.9f, 1.0f},     // main and one-shot together: 1.8 limited to 1
        {1, 1, -0.9f, -1.0f},
    };
    for (const Case& c : cases) {
        Mix m;
        m.Params({c.volume, 1, false, false});
        // Only the last two rows pass this test, so only they play the main clip together with the
        // one-shot. The others hear the one-shot alone.
        if (c.scale == 1 && std::fabs(c.sample) > 0.6f)
            m.Send(MixerCommand::Kind::Play, Constant(c.sample, 10));
        m.Send(MixerCommand::Kind::OneShot, Constant(c.sample, 10), c.scale);
        EXPECT_FLOAT_EQ(m.Run(1)[0], c.expected) << c.volume << " " << c.scale << " " << c.sample;
    }
}

TEST(AudioMixer, AVolumeChangeRampsAcrossOneBlock)
{
    Mix m;
    m.Send(MixerCommand::Kind::Play, Constant(1, 1000));
    // Uses up the first block at full volume, so the change below has a value to ramp from.
    m.Run(4);
    m.Params({0, 1, false, false});
    // Frame k is at 1 - k / 4, so the last of the four is still at 0.25 and the target 0 is
    // reached with the next block.
    const auto out = m.Run(4); // from 1 to 0 over the block, no click
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[2], 0.75f);
    EXPECT_FLOAT_EQ(out[6], 0.25f);
    EXPECT_FLOAT_EQ(m.Run(1)[0], 0.0f);
}

TEST(AudioMixer, PauseHoldsThePositionMuteDoesNot)
{
    Mix m;
    m.Send(MixerCommand::Kind::Play, Constant(0.5f, 1000));
    m.Run(10);
    m.Send(MixerCommand::Kind::Pause);
    // Unlike a volume change, a pause silences the block from its first frame.
    EXPECT_FLOAT_EQ(m.Run(10)[0], 0.0f);
    EXPECT_FALSE(m.status->playing);
    EXPECT_DOUBLE_EQ(m.status->position, 10);
    m.Send(MixerCommand::Kind::Resume);
    m.Params({1, 1, false, true});
    m.Run(10); // fades to silence over the block
    EXPECT_FLOAT_EQ(m.Run(10)[0], 0.0f);
    EXPECT_TRUE(m.status->playing);
    // 10 frames before the pause plus two muted blocks of 10; the paused block adds nothing.
    EXPECT_DOUBLE_EQ(m.status->position, 30);
}

TEST(AudioMixer, OneShotsOverlapAndStopEndsThemAll)
{
    Mix m;
    m.Send(MixerCommand::Kind::Play, Constant(0.25f, 1000));
    m.Send(MixerCommand::Kind::OneShot, Constant(0.25f, 5), 0.5f);
    m.Send(MixerCommand::Kind::OneShot, Constant(0.25f, 1000), 1);
    auto out = m.Run(10);
    EXPECT_FLOAT_EQ(out[0], 0.25f + 0.125f + 0.25f);
    // Index 10 is the left sample of frame 5, the first one after the 5-frame clip: 0.25 + 0.25
    // remain.
    EXPECT_FLOAT_EQ(out[10], 0.5f); // the short one ended
    m.Send(MixerCommand::Kind::Stop);
    EXPECT_FLOAT_EQ(m.Run(1)[0], 0.0f);
    EXPECT_FALSE(m.status->playing);
}

TEST(AudioMixer, TheListenerScalesAndPausesEverything)
{
    Mix m;
    m.Send(MixerCommand::Kind::Play, Constant(0.5f, 1000));
    // No source is set, as this command applies to the whole mix. The same object is sent again
    // below with `paused` added, so its volume has to be kept.
    MixerCommand listener;
    listener.kind = MixerCommand::Kind::Listener;
    listener.volume = 0.5f;
    m.mixer.Send(listener);
    EXPECT_FLOAT_EQ(m.Run(1)[0], 0.25f);
    listener.paused = true;
    m.mixer.Send(listener);
    EXPECT_FLOAT_EQ(m.Run(5)[0], 0.0f);
    // Only the single frame mixed before the pause counts.
    EXPECT_DOUBLE_EQ(m.status->position, 1);
}

TEST(AudioMixer, CommandsCarryTheirSerialBack)
{
    Mix m;
    MixerCommand c;
    c.kind = MixerCommand::Kind::Play;
    c.source = m.id;
    c.pcm = Constant(0.1f, 10);
    const auto serial = m.mixer.Send(std::move(c));
    // Sending only queues the command; it is applied by the next mix. Comparing `applied` with the
    // returned serial tells whether the status already reflects it.
    EXPECT_LT(m.status->applied, serial);
    m.Run(1);
    EXPECT_EQ(m.status->applied, serial);
}

} // namespace
} // namespace tilehost::engine
