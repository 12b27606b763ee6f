// Host.Engine's audio from Lua: a source on a game object playing a clip the script decoded,
// and the listener's global volume and pause.
#include "host/audio/AudioFixture.h"

namespace tilehost::test {
namespace {

// The script decodes with WavUtility, whose 16-bit scale is 1/32767: levels within 1e-4.
class EngineAudioLuaTest : public AudioFixture {};

TEST_F(EngineAudioLuaTest, ASourcePlaysAClipAndTheListenerScalesAndPausesIt)
{
    Level("half", 0.5, 1);
    Run(R"(
        local bytes = io.open(")" +
        (Resources() / "Sounds" / "half.wav").string() + R"(", "rb"):read("a")
        clip = Host.WavUtility.ToAudioClip(bytes, 0, "half")
        assert(clip.channels == 1 and clip.frequency == 48000 and clip.samples == 48000)
        assert(math.abs(clip.length - 1) < 1e-9)
        local go = Host.Engine.GameObject("speaker")
        source = go:AddComponent("AudioSource")
        source.clip = clip
        source.volume = 0.5
        source:Play()
        assert(source.isPlaying and source.clip == clip)
    )");
    Step(2, 0.1);
    EXPECT_NEAR(Heard(), 0.25f, 1e-4);
    Run("assert(math.abs(source.time - 0.2) < 1e-9); Host.Engine.AudioListener.volume = 0.5");
    Step(1, 0.1);
    EXPECT_NEAR(Heard(), 0.125f, 1e-4);
    Run("Host.Engine.AudioListener.pause = true; assert(Host.Engine.AudioListener.pause)");
    Step(1, 0.1);
    EXPECT_NEAR(Heard(), 0.0f, 1e-4);
    Run(R"(
        Host.Engine.AudioListener.pause = false
        source:Pause(); assert(not source.isPlaying)
        source:UnPause(); source.time = 0.9
        source:PlayOneShot(clip, 0.5)
    )");
    Step(1, 0.1);
    EXPECT_NEAR(Heard(), 0.5f * 0.5f * 0.5f + 0.5f * 0.5f * 0.5f * 0.5f, 1e-4);
    Step(1, 0.1); // the clip ended at 1 s; the one-shot plays on
    EXPECT_NEAR(Heard(), 0.5f * 0.5f * 0.5f * 0.5f, 1e-4);
    Run("source:Stop(); assert(not source.isPlaying)");
}

} // namespace
} // namespace tilehost::test
