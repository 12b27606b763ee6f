// `tilehost run` headless with the mix recorded and a WAV file as the microphone: the demo's
// music, clicks and a voice message recorded with the lobby's voice button (scripted taps),
// heard the same way on every run.
#include "RunProcess.h"

#include <gmock/gmock.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace tilehost::app::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kTilehost = TILEHOST_BINARY_DIR "/src/app/tilehost";

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// RMS of the left channel over [from, to) seconds of a 48 kHz stereo float recording.
double Rms(const std::vector<float>& mix, double from, double to)
{
    double sum = 0;
    const auto a = static_cast<std::size_t>(from * 48000), b = static_cast<std::size_t>(to * 48000);
    for (std::size_t i = a; i < b; ++i)
        sum += mix[2 * i] * mix[2 * i];
    return std::sqrt(sum / static_cast<double>(b - a));
}

TEST(RunAudio, TheDemoIsRecordedFrameLockedAndRecordsAVoiceMessage)
{
    const fs::path dir = fs::temp_directory_path() / ("tilehost-run-audio-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const std::string packaged = (dir / "demo").string();
    ASSERT_EQ(std::system((TILEHOST_SOURCE_DIR "/scripts/package-game " + kTilehost +
                           " " TILEHOST_SOURCE_DIR "/games/demo " + packaged)
                              .c_str()),
              0);
    ASSERT_TRUE(fs::exists(dir / "demo" / "microphone.wav"));
    std::string mixes[2];
    for (int run = 0; run < 2; ++run) {
        const fs::path mix = dir / ("mix" + std::to_string(run) + ".wav");
        const RunResult result =
            RunProgram({kTilehost, "run", packaged, "--fps", "0", "--frames", "600", "--runtime",
                        (dir / "rt").string(), "--audio-out", mix.string(), "--microphone",
                        (dir / "demo" / "microphone.wav").string(), "--microphone-once", "--no-server",
                        "--input", TILEHOST_SOURCE_DIR "/games/demo/Input/voice-message.jsonl"});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_THAT(result.output, HasSubstr("voice message of 3.01 s saved"));
        EXPECT_THAT(result.output, HasSubstr("playing the voice message (26488 frames at 8800 Hz)"));
        mixes[run] = Bytes(mix);
    }
    EXPECT_TRUE(mixes[0] == mixes[1]); // the same samples, frame for frame

    SF_INFO info{};
    SNDFILE* file = sf_open((dir / "mix0.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> mix(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_float(file, mix.data(), info.frames);
    sf_close(file);
    EXPECT_EQ(info.frames, 599 * 800);   // 599 steps of 1/60 s after the first frame's zero step
    EXPECT_GT(Rms(mix, 0.1, 3.9), 0.05); // lobby music and clicks
    EXPECT_GT(Rms(mix, 4.2, 6.8), 0.05); // the voice message over the music, stepped back
    EXPECT_GT(Rms(mix, 7.5, 9.5), 0.1);  // the music back at its volume once the message has played

    const fs::path voice = dir / "rt" / "persistent" / "voice" / "recordFile1.mp3";
    ASSERT_TRUE(fs::exists(voice));
    EXPECT_EQ(fs::file_size(voice), 44u + 26488 * 2);
    fs::remove_all(dir);
}

} // namespace
} // namespace tilehost::app::testing
