// Sources, the listener, the outputs and the microphone on a running engine.
#include "engine/audio/AudioSystem.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Error.h"
#include "engine/frame/Engine.h"
#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

namespace tilehost::engine {
namespace {

namespace fs = std::filesystem;

// Gives each test an engine of its own and a folder for its files. A test installs an audio system
// with the settings it needs, then moves game time with `engine->Step()` and compares the mix or
// the positions.
class AudioSystemTest : public ::testing::Test {
  protected:
    // The random suffix keeps test processes that run at the same time out of each other's
    // folders.
    AudioSystemTest()
        : m_dir(fs::temp_directory_path() / ("tilehost-audio-" + std::to_string(std::random_device{}())))
    {
        fs::create_directories(m_dir);
    }
    ~AudioSystemTest() override
    {
        // Members are destroyed only after this body, so without the reset the engine would still
        // be running, perhaps with a recording open, while its folder is deleted.
        engine.reset();
        fs::remove_all(m_dir);
    }

    AudioSystem& Install(AudioSettings settings)
    {
        // Needed for `Mixed()`, which the tests read. The settings are a copy, so the caller's own
        // stay as they were.
        settings.keepMix = true;
        return AudioSystem::Install(*engine, settings);
    }
    AudioSource& NewSource()
    {
        return *engine->GetWorld().CreateGameObject("speaker").AddComponent<AudioSource>();
    }
    // A WAV written by Python's wave module: 16-bit mono, `seconds` of a ramp from 0 upwards.
    fs::path PythonWav(int rate, double seconds)
    {
        const fs::path path = m_dir / "voice.wav";
        // Sample i of n is i * 32767 / n, so a reader can tell the file time from the value alone.
        // At 16000 Hz and 0.5 s, n is 8000 and sample 4000 is about 0.5.
        const std::string script =
            "import wave,struct\n"
            "w=wave.open('" +
            path.string() +
            "','wb')\n"
            "w.setnchannels(1);w.setsampwidth(2);w.setframerate(" +
            std::to_string(rate) +
            ")\n"
            "n=int(" +
            std::to_string(seconds) + "*" + std::to_string(rate) +
            ")\n"
            "w.writeframes(b''.join(struct.pack('<h',int(i*32767/n)) for i in range(n)))\n"
            "w.close()\n";
        const fs::path py = m_dir / "make.py";
        FILE* f = std::fopen(py.c_str(), "w");
        std::fputs(script.c_str(), f);
        std::fclose(f);
        // `std::system` returns once the script has ended, so the WAV is complete by then. A
        // failure is recorded but does not stop the test here.
        EXPECT_EQ(std::system((std::string(TILEHOST_PYTHON) + " " + py.string()).c_str()), 0);
        return path;
    }

    fs::path m_dir;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
};

// A constant level and not a wave, so the expected mix is simply the level times the volumes,
// whichever frame is looked at.
std::shared_ptr<AudioClip> Tone(float level, double seconds, int rate = 48000)
{
    return AudioClip::Create("tone", std::vector<float>(static_cast<std::size_t>(seconds * rate), level), 1,
                             rate);
}

TEST_F(AudioSystemTest, TheClockedOutputMixesExactlyTheGameTime)
{
    AudioSystem& audio = Install({});
    for (int i = 0; i < 60; ++i)
        engine->Step(1.0 / 60);
    // Each step is worth 48000 / 60 = 800 stereo frames. Rounding must not add up over the 60
    // steps.
    EXPECT_EQ(audio.Mixed().size(), 48000u * 2);
    EXPECT_STREQ(audio.OutputKind(), "clock");
}

TEST_F(AudioSystemTest, ASourceIsPlayingAtOnceAndStopsAtTheClipsEnd)
{
    AudioSystem& audio = Install({});
    AudioSource& source = NewSource();
    // 0.1 s is 4800 frames. The first step plays 2400 of them; the second asks for 4800 more, so
    // the clip ends in the middle of it.
    source.SetClip(Tone(0.5f, 0.1));
    source.SetVolume(0.5f);
    source.Play();
    EXPECT_TRUE(source.IsPlaying()); // before the mixer has seen the command
    engine->Step(0.05);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.GetTime(), 0.05, 1e-9);
    engine->Step(0.1);
    EXPECT_FALSE(source.IsPlaying());
    // The mix is interleaved stereo, so the left sample of frame n is at 2 * n. The value is 0.5
    // level times 0.5 volume.
    EXPECT_FLOAT_EQ(audio.Mixed()[0], 0.25f);
    EXPECT_FLOAT_EQ(audio.Mixed()[2 * 4799], 0.25f); // the last frame of the clip
    EXPECT_FLOAT_EQ(audio.Mixed()[2 * 4800], 0.0f);
}

TEST_F(AudioSystemTest, PauseAndPlayContinueWhereItPaused)
{
    Install({});
    AudioSource& source = NewSource();
    source.SetClip(Tone(0.5f, 1));
    source.Play();
    engine->Step(0.25);
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    // Game time goes on for half a second, but the paused source must stay at 0.25.
    engine->Step(0.5);
    EXPECT_NEAR(source.GetTime(), 0.25, 1e-9);
    source.Play();
    engine->Step(0.25);
    EXPECT_NEAR(source.GetTime(), 0.5, 1e-9);
    source.Stop();
    source.Play(); // after a stop: from the start
    engine->Step(0.1);
    EXPECT_NEAR(source.GetTime(), 0.1, 1e-9);
}

TEST_F(AudioSystemTest, TheListenerVolumeAndPauseReachTheMix)
{
    AudioSystem& audio = Install({});
    AudioSource& source = NewSource();
    source.SetClip(Tone(0.5f, 1));
    source.Play();
    // Set before the first step, so the very first frame must already be at 0.5 * 0.5, without a
    // ramp down from full volume.
    AudioListener::SetVolume(0.5f);
    engine->Step(0.01);
    EXPECT_FLOAT_EQ(audio.Mixed()[0], 0.25f);
    AudioListener::SetPause(true);
    engine->Step(0.01);
    EXPECT_FLOAT_EQ(audio.Mixed().back(), 0.0f);
    // The second step passes under the listener's pause, so the position stays where the first one
    // left it.
    EXPECT_NEAR(source.GetTime(), 0.01, 1e-9);
    EXPECT_TRUE(AudioListener::GetPause());
}

TEST_F(AudioSystemTest, TheRecordFileHoldsExactlyWhatWasMixed)
{
    const fs::path path = m_dir / "mix.wav";
    {
        AudioSettings settings;
        settings.recordPath = path.string();
        AudioSystem& audio = Install(settings);
        AudioSource& source = NewSource();
        // Four samples at 24000 Hz, looped, so the recording also covers resampling and the wrap.
        source.SetClip(AudioClip::Create("r", {0.1f, 0.2f, 0.3f, -0.7f}, 1, 24000));
        source.SetLoop(true);
        source.Play();
        for (int i = 0; i < 10; ++i)
            engine->Step(0.01);
        // libsndfile wants this zeroed before it opens a file for reading. The audio system is
        // still installed here, so the file must be readable before it is closed.
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        std::vector<float> read(static_cast<std::size_t>(info.frames) * 2);
        sf_readf_float(file, read.data(), info.frames);
        sf_close(file);
        EXPECT_EQ(info.samplerate, 48000);
        EXPECT_EQ(info.channels, 2);
        // An exact comparison of floats: a file of rounded 16-bit samples would not pass.
        EXPECT_EQ(read, audio.Mixed());
        EXPECT_EQ(read.size(), 4800u * 2);
    }
    AudioSettings unwritable;
    // The parent folders do not exist and must not be created silently; the install has to fail.
    unwritable.recordPath = (m_dir / "no" / "such" / "folder.wav").string();
    EXPECT_THROW(Install(unwritable), Error);
}

TEST_F(AudioSystemTest, TheNullOutputRunsOnItsOwnThread)
{
    AudioSettings settings;
    settings.output = AudioSettings::Output::Null;
    AudioSystem& audio = Install(settings);
    AudioSource& source = NewSource();
    source.SetClip(Tone(0.5f, 0.01));
    source.Play();
    engine->Step(0.01);
    EXPECT_STREQ(audio.OutputKind(), "null");
    // `keepMix` is on here too, so an empty mix means that the step itself produced no samples.
    EXPECT_TRUE(audio.Mixed().empty()); // nothing mixed on the main thread
}

TEST_F(AudioSystemTest, SdlOutputOpensTheDummyDriverAndFallsBackWithoutOne)
{
    AudioSettings settings;
    settings.output = AudioSettings::Output::Sdl;
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL's dummy driver needs no sound hardware. SDL picks its driver when audio is initialised,
    // so the second install only sees the changed variable if it starts SDL audio again.
    EXPECT_STREQ(Install(settings).OutputKind(), "sdl");
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // An output that cannot be opened must leave the engine running without sound, not throw.
    EXPECT_STREQ(Install(settings).OutputKind(), "null");
    ::unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioSystemTest, SdlCaptureDeliversFromTheDummyDriver)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioSettings settings;
    settings.microphone = AudioSettings::Microphone::Sdl;
    Microphone& mic = Install(settings).GetMicrophone();
    ASSERT_EQ(mic.Devices().size(), 1u);
    ASSERT_TRUE(mic.Start("", true, 1, 8800));
    // The dummy device delivers silence on its own thread; wait (bounded) for its first buffer.
    for (int i = 0; i < 30000 && mic.GetPosition("") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The wait above gives up after 30000 sleeps of 1 ms, so a device that delivers nothing fails
    // here and does not hang the test.
    EXPECT_GT(mic.GetPosition(""), 0);
    mic.End("");
    EXPECT_EQ(mic.Recorded("mic")->Samples()[0], 0.0f);
    ::unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioSystemTest, AWavFileMicrophoneFollowsTheGameClock)
{
    AudioSettings settings;
    settings.microphone = AudioSettings::Microphone::File;
    settings.microphonePath = PythonWav(16000, 0.5).string();
    settings.microphoneLoop = false;
    Microphone& mic = Install(settings).GetMicrophone();
    // The device is named after the file without its folder.
    ASSERT_EQ(mic.Devices(), std::vector<std::string>{"file:voice.wav"});
    // An unknown device is reported by the return value, while the bad length and rate at the end
    // of this test throw.
    EXPECT_FALSE(mic.Start("other", true, 1, 8800));
    ASSERT_TRUE(mic.Start("", true, 1, 8800));
    // 88 frames are 10 ms at 8800 Hz.
    EXPECT_EQ(mic.GetPosition(""), 88); // the first period at once
    engine->Step(0.25);
    EXPECT_EQ(mic.GetPosition(""), 88 + 2200);
    engine->Step(0.75); // wraps: one second of buffer
    // 88 + 2200 + 6600 = 8888 frames recorded, which is 88 past the end of the 8800-frame buffer.
    EXPECT_EQ(mic.GetPosition(""), 88);
    mic.End("");
    EXPECT_FALSE(mic.IsRecording(""));
    auto clip = mic.Recorded("mic");
    // The clip has the length of the whole buffer, not of the position reached.
    ASSERT_EQ(clip->SampleCount(), 8800u);
    // Frame k of the recording is file time k / 8800 s: the ramp at 16000 k / 8800 of 8000.
    for (int k : {0, 100, 4000})
        EXPECT_NEAR(clip->Samples()[static_cast<std::size_t>(k)], (k * 16000.0 / 8800) / 8000, 2e-4) << k;
    // The file's 0.5 s end at frame 4400, and this is one period later.
    EXPECT_EQ(clip->Samples()[4400 + 88], 0.0f); // after the file, silence (not looping)
    EXPECT_THROW(mic.Start("", true, 0, 8800), Error);
    EXPECT_THROW(mic.Start("", true, 1, 100), Error);
}

TEST_F(AudioSystemTest, ANonLoopingRecordingEndsWhenFull)
{
    AudioSettings settings;
    settings.microphone = AudioSettings::Microphone::File;
    settings.microphonePath = PythonWav(8000, 0.2).string();
    Microphone& mic = Install(settings).GetMicrophone();
    ASSERT_TRUE(mic.Start("", false, 1, 8000));
    // Two seconds into a one-second buffer: without looping the recording stops by itself and the
    // position goes back to 0.
    engine->Step(2);
    EXPECT_FALSE(mic.IsRecording(""));
    EXPECT_EQ(mic.GetPosition(""), 0);
    settings.microphonePath = (m_dir / "missing.wav").string();
    EXPECT_THROW(Install(settings), Error);
    // The failed install above must not prevent a later one, and default settings offer no
    // microphone.
    EXPECT_TRUE(Install({}).GetMicrophone().Devices().empty());
}

} // namespace
} // namespace tilehost::engine
