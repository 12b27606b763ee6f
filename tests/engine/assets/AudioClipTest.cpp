/*
 * Decodes WAV, FLAC, Ogg and MP3 bytes into AudioClip objects, builds clips from raw samples, and
 * checks which input is refused. The WAV is compared sample by sample, while the FLAC and Ogg
 * tones are judged by loudness and pitch. Three formats come from fixtures; the MP3 is encoded by
 * libsndfile into a temporary folder and read back. Refusals are expected as Error, and a failed
 * decode has to name the clip.
 */
#include "engine/assets/AudioClip.h"
#include "engine/assets/Fixtures.h"
#include "engine/assets/TempDir.h"
#include "engine/core/Error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>

using ::testing::HasSubstr;
using tilehost::Error;
using tilehost::engine::AudioClip;
using tilehost::engine::ReadFileBytes;
using tilehost::test::Fixture;
using tilehost::test::TempDir;

namespace {

// A 440 Hz sine of peak 0.705 whatever its phase (sox makes its synth tones 3 dB below full
// scale, as `sox tone.flac -n stat` reports): RMS 0.705 / sqrt(2), 880 sign changes a second.
void ExpectSine440(const AudioClip& clip, double rmsTolerance)
{
    // The samples are walked as one sequence, which suits mono clips only: with interleaved
    // channels, neighbours would belong to different channels and the crossings would mean
    // nothing.
    const auto& s = clip.Samples();
    double sum = 0;
    int crossings = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        sum += static_cast<double>(s[i]) * s[i];
        // Comparing "below zero" on both sides counts a sample of exactly 0 as positive, so a
        // crossing through 0 is counted once.
        if (i > 0 && (s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    }
    EXPECT_NEAR(std::sqrt(sum / static_cast<double>(s.size())), 0.705 / std::sqrt(2.0), rmsTolerance);
    EXPECT_NEAR(crossings / clip.Length(), 880, 10);
}

} // namespace

TEST(AudioClipTest, DecodesWavSamplesExactly)
{
    const auto clip = AudioClip::Decode("sfx/tone", Fixture("tone.wav"));
    EXPECT_EQ(clip->Name(), "sfx/tone");
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frequency(), 8000);
    // The count is per channel: 12 interleaved floats over two channels make 6, which at 8000 Hz
    // gives the length below.
    ASSERT_EQ(clip->SampleCount(), 6u);
    EXPECT_DOUBLE_EQ(clip->Length(), 6.0 / 8000);
    // 16-bit values are divided by 32768, so the lowest one becomes exactly -1 and the highest
    // stays just short of 1.
    const std::vector<float> expected = {
        0,      0,     0.5f,         -0.5f,         32767 / 32768.0f, -1,
        -0.25f, 0.25f, 1 / 32768.0f, -1 / 32768.0f, 1000 / 32768.0f,  2000 / 32768.0f};
    EXPECT_EQ(clip->Samples(), expected);
}

TEST(AudioClipTest, DecodesFlacAndOggMadeBySox)
{
    // sox "synth 1 sine 440": one second at 22050 Hz.
    const auto flac = AudioClip::Decode("flac", Fixture("tone.flac"));
    EXPECT_EQ(flac->Channels(), 1);
    EXPECT_EQ(flac->Frequency(), 22050);
    EXPECT_EQ(flac->SampleCount(), 22050u);
    ExpectSine440(*flac, 0.01);

    const auto ogg = AudioClip::Decode("ogg", Fixture("tone.ogg"));
    EXPECT_EQ(ogg->Frequency(), 22050);
    EXPECT_NEAR(ogg->Length(), 1.0, 0.01);
    // Ogg is lossy, hence the wider tolerance than for FLAC.
    ExpectSine440(*ogg, 0.05);
}

TEST(AudioClipTest, DecodesMp3)
{
    // libsndfile here encodes MP3 through LAME; a second of 440 Hz at half scale.
    TempDir dir;
    const std::string path = (dir.Path() / "tone.mp3").string();
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> sine(44100);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * std::sin(2 * M_PI * 440.0 * i / 44100.0);
    sf_writef_float(file, sine.data(), static_cast<sf_count_t>(sine.size()));
    // Closing finishes the encoding and writes out what is buffered, so it has to come before the
    // file is read back.
    sf_close(file);

    const auto clip = AudioClip::Decode("mp3", ReadFileBytes(path));
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->Frequency(), 44100);
    // MP3 is coded in whole frames with padding, so the length only comes close to a second.
    EXPECT_NEAR(clip->Length(), 1.0, 0.1);
}

TEST(AudioClipTest, CreatesFromSamples)
{
    const auto clip = AudioClip::Create("voice", {0.1f, 0.2f, 0.3f, 0.4f}, 2, 16000);
    EXPECT_EQ(clip->SampleCount(), 2u);
    EXPECT_DOUBLE_EQ(clip->Length(), 2.0 / 16000);
    // Three samples cannot be split over two channels. No channels or a zero frequency is refused
    // even when there are no samples.
    EXPECT_THROW(AudioClip::Create("odd", {0.1f, 0.2f, 0.3f}, 2, 16000), Error);
    EXPECT_THROW(AudioClip::Create("mono0", {}, 0, 16000), Error);
    EXPECT_THROW(AudioClip::Create("slow", {}, 1, 0), Error);
}

TEST(AudioClipTest, RefusesBytesThatDoNotDecode)
{
    auto header = Fixture("tone.wav");
    // Keeps the start of a WAV file but none of its samples, so recognising the format is not
    // enough to pass.
    header.resize(20);
    for (const auto& bytes : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(64, 'x'), header}) {
        try {
            AudioClip::Decode("sfx/broken", bytes);
            ADD_FAILURE() << "decoded " << bytes.size() << " bytes";
        } catch (const Error& error) {
            EXPECT_THAT(error.what(), HasSubstr("\"sfx/broken\""));
        }
    }
}
