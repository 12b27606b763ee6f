// Voice messages recorded from a WAV file standing in for the microphone, saved and read back.
#include "engine/assets/AudioClip.h"
#include "host/audio/AudioFixture.h"
#include "host/audio/RecordVoiceClass.h"
#include "host/audio/WavUtility.h"

namespace tilehost::test {
namespace {

class RecordVoiceTest : public AudioFixture {
  protected:
    // The microphone plays a 2 s ramp at 16 kHz: the recording at 8800 Hz is that ramp
    // resampled, so every recorded frame k is known: k × 16000 / 8800 of 32000 frames.
    void RampMicrophone()
    {
        const auto wav = Persistent() / "mic" / "ramp.wav";
        PythonWav(wav, 16000, 1, 2, 32000, "i * 32767 // 32000");
        engine::AudioSettings settings;
        settings.microphone = engine::AudioSettings::Microphone::File;
        settings.microphonePath = wav.string();
        Audio(settings);
    }
    std::string Folder() const { return (Persistent() / "voice").string(); }
};

TEST_F(RecordVoiceTest, ARecordingIsSavedTrimmedAndDecodesBack)
{
    RampMicrophone();
    Run(R"(
        rec = Host.RecordVoiceClass()
        assert(Host.RecordVoiceClass.RecordFileName == "recordFile{0}.mp3")
        assert(rec:StartRecord(10))
    )");
    Step(10, 0.1);
    Run("length = rec:StopRecord(1234, '" + Folder() + "', true)");
    Run("assert(math.abs(length - (88 + 8800) / 8800) < 1e-6, length)");
    Run("assert(rec.redioclip.samples == 8888 and rec.redioclip.frequency == 8800)");
    const auto path = std::filesystem::path(Folder()) / "recordFile1234.mp3";
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 44u + 8888 * 2);

    Run("back = Host.WavUtility.ToAudioClipFromString('" + path.string() + "')");
    Run("assert(back.samples == 8888 and back.channels == 1 and back.frequency == 8800)");
    auto back = host::WavUtility::ToAudioClipFromString(path.string());
    for (std::size_t k = 0; k < back->SampleCount(); k += 97) {
        const double expected = (k * 16000.0 / 8800) / 32000; // the ramp, linear between frames
        EXPECT_NEAR(back->Samples()[k], expected, 2.0 / 32767) << k;
    }
    Run("assert(rec:StopRecord(1, '" + Folder() + "', true) == 0)"); // not recording any more
}

TEST_F(RecordVoiceTest, AnUnsavedStopWritesNothingAndWithoutAMicrophoneNothingStarts)
{
    Run("rec = Host.RecordVoiceClass(); assert(not rec:StartRecord(5))"); // no microphone
    RampMicrophone();
    Run("assert(rec:StartRecord(5))");
    Step(3, 0.1);
    Run("assert(rec:StopRecord(7, '" + Folder() + "', false) == 0)");
    Run("assert(rec.redioclip.samples == 5 * 8800)"); // the untrimmed clip
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Folder()) / "recordFile7.mp3"));
}

TEST_F(RecordVoiceTest, ALongRecordingKeepsWhatCameSinceTheLastWrap)
{
    RampMicrophone();
    Run("rec = Host.RecordVoiceClass(); assert(rec:StartRecord(1))");
    Step(15, 0.1); // 1.5 s into a 1 s looping clip
    Run("length = rec:StopRecord(9, '" + Folder() + "', true)");
    Run("assert(math.abs(length - (88 + 13200 - 8800) / 8800) < 1e-6, length)");
}

TEST_F(RecordVoiceTest, ClearingTheCacheDeletesOnlyFoldersInsideTheDataFolders)
{
    const auto persistent = Persistent();
    auto make = [](const std::filesystem::path& p) {
        std::filesystem::create_directories(p);
        std::ofstream(p / "f") << "x";
    };
    host::test::TempFolder outside;
    make(persistent / "voice");
    make(persistent / "upd" / "LuaScripts");
    make(persistent.string() + "2");
    make(outside.File("keep"));
    std::filesystem::create_symlink(outside.File("keep"), persistent / "link");
    const std::string refused[] = {
        persistent.string(), // the data folder itself
        persistent.string() + "/",
        (persistent / "upd").string(), // the game's updated scripts and bundles
        (persistent / "upd" / "LuaScripts").string(),
        (persistent / "voice" / ".." / "upd").string(),
        persistent.string() + "2",      // a prefix of the name is not inside
        (persistent / "link").string(), // a link leading outside
        outside.File("keep"),
    };
    Run("rec = Host.RecordVoiceClass()");
    for (const std::string& path : refused) {
        log.clear();
        Run("rec:ClearClipCache('" + path + "')");
        engine::EngineLog::Instance().Flush();
        EXPECT_TRUE(Logged("nothing deleted")) << path;
    }
    EXPECT_TRUE(std::filesystem::exists(persistent / "upd" / "LuaScripts" / "f"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(outside.File("keep")) / "f"));
    EXPECT_TRUE(std::filesystem::exists(persistent.string() + "2/f"));
    Run("rec:ClearClipCache('" + (persistent / "voice").string() + "')");
    EXPECT_FALSE(std::filesystem::exists(persistent / "voice"));
    Run("rec:ClearClipCache('" + (persistent / "never").string() + "')"); // nothing there: nothing done
    std::filesystem::remove_all(persistent.string() + "2");
}

} // namespace
} // namespace tilehost::test
