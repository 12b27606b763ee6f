// The audio manager driven from Lua, heard through the mix it produces.
#include "host/audio/AudioManager.h"
#include "engine/audio/AudioSource.h"
#include "host/audio/AudioFixture.h"

#include <cmath>
#include <map>

namespace tilehost::test {
namespace {

class AudioManagerTest : public AudioFixture {
  protected:
    AudioManagerTest()
    {
        Level("x", 0.5, 4);
        Level("y", 0.25, 4);
        Level("click", 0.5, 0.2);
        Level("tap1", 0.125, 0.2);
        Run("am = Host.KSV.AudioManager.GetInstance()");
    }
    ~AudioManagerTest() override { host::AudioManager::soundVolumeFactor = 0.6f; }

    // The level heard at the end of each of `frames` frames of `dt` seconds.
    std::vector<float> Listen(int frames, double dt)
    {
        std::vector<float> levels;
        for (int i = 0; i < frames; ++i) {
            engine->Step(dt);
            levels.push_back(Heard());
        }
        return levels;
    }
};

TEST_F(AudioManagerTest, ACrossFadeFadesOutLinearlyThenIn)
{
    Run("am:PlayBackground('Sounds/x', 1, 0)");
    EXPECT_FLOAT_EQ(Listen(2, 0.05).back(), 0.5f);
    Run("am:PlayBackground('Sounds/y', 1, 2.0)");
    const auto levels = Listen(50, 0.05);
    // x from 0.5 to silence over the first second, then y from silence to 0.25 over the next,
    // one step per frame: the curve as heard, within one frame's step.
    for (int i = 0; i < 50; ++i) {
        const double t = (i + 1) * 0.05;
        const double expected = t < 1 ? 0.5 * (1 - t) : std::min(0.25, 0.25 * (t - 1));
        EXPECT_NEAR(levels[static_cast<std::size_t>(i)], expected, 0.5 * 0.05 + 1e-4) << "t=" << t;
    }
    EXPECT_FLOAT_EQ(levels.back(), 0.25f);
    Run("assert(am:GetSlotAudioLength(0) == -1)");
}

TEST_F(AudioManagerTest, TheSameMusicIsNotRestartedUnlessAFadeRuns)
{
    Run("am:PlayBackground('Sounds/x', 1, 0)");
    Listen(10, 0.05);
    const double before = host::AudioManager::GetInstance()->BackgroundSource()->GetTime();
    Run("am:PlayBackground('Sounds/x', 0.5, 2.0)");
    Listen(1, 0.05);
    EXPECT_NEAR(host::AudioManager::GetInstance()->BackgroundSource()->GetTime(), before + 0.05, 1e-6);
    EXPECT_FLOAT_EQ(Heard(), 0.5f);
    // A fade on its way to y, then x again: x is what ends up playing.
    Run("am:PlayBackground('Sounds/y', 1, 2.0)");
    Listen(10, 0.05);
    Run("am:PlayBackground('Sounds/x', 1, 2.0)");
    EXPECT_FLOAT_EQ(Listen(60, 0.05).back(), 0.5f);
}

TEST_F(AudioManagerTest, AFadedStopDoesNotSilenceTheMusicPlayedAfterIt)
{
    Run("am:PlayBackground('Sounds/x', 1, 0)");
    Listen(2, 0.05);
    Run("am:StopBackground(2.0)");
    Listen(4, 0.05);
    Run("am:PlayBackground('Sounds/y', 1, 0)");
    const auto levels = Listen(60, 0.05);
    EXPECT_FLOAT_EQ(levels[20], 0.25f); // past the old fade's midpoint
    EXPECT_FLOAT_EQ(levels.back(), 0.25f);
    Run("am:StopBackground(1.0)");
    EXPECT_FLOAT_EQ(Listen(30, 0.05).back(), 0.0f);
    Run("assert(Host.KSV.AudioManager.GetInstance() == am)");
}

TEST_F(AudioManagerTest, OneShotLevelsFollowTheirVolumes)
{
    struct Case {
        const char* lua;
        float heard;
    };
    const Case cases[] = {
        {"am:Play('Sounds/click', 1)", 0.5f * 0.6f}, // effects get soundVolumeFactor
        {"am:PlayOneShot('Sounds/click', 1)", 0.5f}, // timed one-shots and slots do not
        {"am:PlayInSlot('Sounds/tap1', false, 1)", 0.125f},
        {"am.SoundVolume = 0.5; am:Play('Sounds/click', 1)", 0.5f * 0.5f * 0.6f},
        {"Host.KSV.AudioManager.soundVolumeFactor = 1; am:Play('Sounds/click', 0.5)", 0.25f},
        {"am:Play('Sounds/tap1', 1, 1)", 0.125f * 0.6f}, // count 1: that very name
        {"am:Play('Sounds/missing', 1)", 0.0f},
        {"am.Sound = false; am:Play('Sounds/click', 1); am:PlayOneShot('Sounds/click', 1)", 0.0f},
        {"am.Sound = false; assert(am:PlayInSlot('Sounds/click', false, 1) == nil)", 0.0f},
        // With a source given, the sound switch is not consulted.
        {"am.Sound = false; am:Play('Sounds/tap1', 1, am.gameObject:GetComponent('AudioSource'), 1)",
         0.125f * 0.6f},
    };
    for (const Case& c : cases) {
        Run("am:StopAll(); am:StopSoundEffect(); am:StopAllSlot(); am.Sound = true; am.SoundVolume = 1;"
            "Host.KSV.AudioManager.soundVolumeFactor = 0.6");
        Listen(1, 0.05);
        Run(c.lua);
        EXPECT_FLOAT_EQ(Listen(1, 0.05).back(), c.heard) << c.lua;
    }
}

TEST_F(AudioManagerTest, SlotsAreTakenInOrderAndStoppedByNumber)
{
    Run(R"(
        a = am:PlayInSlot('Sounds/x', true, 1)
        b = am:PlayInSlot('Sounds/tap1', true, 1)
        assert(a ~= b and a.loop and b.loop)
    )");
    EXPECT_FLOAT_EQ(Listen(1, 0.05).back(), 0.625f);
    Run(R"(
        am:StopBySlot(0)
        assert(am:GetSlotAudioLength(0) == 0)
        assert(math.abs(am:GetSlotAudioLength(1) - 0.2) < 1e-6)
        assert(am:GetSlotAudioLength(-1) == -1 and am:GetSlotAudioLength(2) == -1)
        am:StopBySlot(7); am:StopBySlot(-1)
    )");
    EXPECT_FLOAT_EQ(Listen(2, 0.05).back(), 0.125f);
    Run("c = am:PlayInSlot('Sounds/y', false, 1); assert(c == a)");
    EXPECT_FLOAT_EQ(Listen(1, 0.05).back(), 0.375f);
    Run("am:StopAllSlot()");
    EXPECT_FLOAT_EQ(Listen(2, 0.05).back(), 0.0f);
    EXPECT_EQ(host::AudioManager::GetInstance()->SlotCount(), 2);
}

TEST_F(AudioManagerTest, ATimedOneShotFreesOnlyTheSlotItStillHolds)
{
    Run("am:PlayOneShot('Sounds/click', 1)");
    EXPECT_FLOAT_EQ(Listen(1, 0.05).back(), 0.5f);
    Run("assert(math.abs(am:GetSlotAudioLength(0) - 0.2) < 1e-6)");
    Listen(5, 0.05);
    Run("assert(am:GetSlotAudioLength(0) == 0)"); // its time is up: the slot is free again
    // Stopped by number and given a loop before its time is up: the loop keeps playing.
    Run("am:PlayOneShot('Sounds/click', 1); am:StopBySlot(0); loop = am:PlayInSlot('Sounds/y', true, 1)");
    Listen(10, 0.05);
    EXPECT_FLOAT_EQ(Heard(), 0.25f);
    Run("assert(loop.isPlaying and am:GetSlotAudioLength(0) > 3)");
    Run("am:PlayOneShot('Sounds/missing', 1); assert(am:GetSlotAudioLength(1) == 0)");
}

TEST_F(AudioManagerTest, MusicSwitchVolumesAndMute)
{
    Run("am:PlayBackground('Sounds/x', 1, 0); am.Music = false");
    EXPECT_FLOAT_EQ(Listen(2, 0.05).back(), 0.0f);
    Run("assert(am.gameObject ~= nil and not am.Music)");
    Run("am.Music = true; am.MusicVolume = 0.5");
    EXPECT_FLOAT_EQ(Listen(2, 0.05).back(), 0.25f);
    EXPECT_NEAR(host::AudioManager::GetInstance()->BackgroundSource()->GetTime(), 0.2, 1e-6); // it kept going
    Run("am:ModifyBackgroundVolume(0.2)");
    EXPECT_FLOAT_EQ(Listen(2, 0.05).back(), 0.5f * 0.5f * 0.2f);
    Run("am:RestoreBackgroundVolume()");
    EXPECT_FLOAT_EQ(Listen(2, 0.05).back(), 0.25f);
    Run("am.Mute = true; assert(am.Mute)");
    EXPECT_FLOAT_EQ(Listen(2, 0.05).back(), 0.0f);
    Run("am.forceMute = true; am.Mute = false; assert(am.Mute)");
    EXPECT_FLOAT_EQ(Listen(2, 0.05).back(), 0.0f);
    Run("am.forceMute = false; am.Mute = false; assert(not am.Mute)");
    EXPECT_FLOAT_EQ(Listen(2, 0.05).back(), 0.25f);
    Run("am:MuteSound(am.gameObject)");
    EXPECT_FLOAT_EQ(Listen(2, 0.05).back(), 0.0f);
}

TEST_F(AudioManagerTest, PauseAndResume)
{
    Run("am:PlayBackground('Sounds/x', 1, 0); am:PlayInSlot('Sounds/tap1', false, 1)");
    Listen(5, 0.05); // tap1 (0.2 s) has ended; its slot keeps the clip
    EXPECT_FLOAT_EQ(Heard(), 0.5f);
    Run("am:PauseAll(); am:PlayInSlot('Sounds/y', true, 1)");
    EXPECT_FLOAT_EQ(Listen(4, 0.05).back(), 0.0f);
    Run("am:Play('Sounds/click', 1)"); // the effect source is not paused
    EXPECT_FLOAT_EQ(Listen(1, 0.05).back(), 0.3f);
    Run("am:StopSoundEffect(); am:ResumeAll()");
    // x continues, y starts, and tap1 that had ended plays again from its start.
    EXPECT_FLOAT_EQ(Listen(1, 0.05).back(), 0.5f + 0.25f + 0.125f);
    EXPECT_NEAR(host::AudioManager::GetInstance()->BackgroundSource()->GetTime(), 0.3, 1e-6);
    Listen(5, 0.05);
    EXPECT_FLOAT_EQ(Heard(), 0.75f);
    Run("am:PauseBackground(); am:PauseAllSlot()");
    EXPECT_FLOAT_EQ(Listen(2, 0.05).back(), 0.0f);
    Run("am:ResumeBackground(); am:ResumeAllSlot()"); // tap1 had ended: it starts again
    EXPECT_FLOAT_EQ(Listen(2, 0.05).back(), 0.875f);
    Run("am:StopAll()");
    EXPECT_FLOAT_EQ(Listen(2, 0.05).back(), 0.0f);
}

TEST(AudioManagerNames, RandomVariantsAreUniform)
{
    EXPECT_EQ(host::AudioManager::RandomAudioClip("tap1", 1), "tap1");
    EXPECT_EQ(host::AudioManager::RandomAudioClip("tap1", 0), "tap1");
    std::map<std::string, int> seen;
    for (int i = 0; i < 3000; ++i)
        ++seen[host::AudioManager::RandomAudioClip("tap1", 3)];
    ASSERT_EQ(seen.size(), 3u);
    for (const char* name : {"tap1", "tap2", "tap3"})
        EXPECT_GT(seen[name], 800) << name; // 1000 expected; far below means a skewed draw
}

} // namespace
} // namespace tilehost::test
