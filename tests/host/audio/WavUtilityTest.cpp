// The WAV codec: the layout it writes, files from sox and Python read back, lying headers refused.
#include "host/audio/WavUtility.h"
#include "engine/assets/AudioClip.h"
#include "host/audio/AudioFixture.h"

#include <cmath>
#include <cstring>

namespace tilehost::test {
namespace {

using engine::AudioClip;
using host::Bytes;
using host::WavUtility;

// Joins four little-endian bytes: 0x40 0x1f 0 0 gives 64 + 31 × 256 = 8000. There is no bounds
// check, so b must reach at + 3; callers check the size first.
std::int32_t I32(const Bytes& b, std::size_t at)
{
    // The top byte is widened to unsigned before its shift, because a byte of 0x80 or more shifted
    // by 24 does not fit a signed int.
    return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                     static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// The cast to 16 bits restores the sign: the bytes 0x01 0x80 join to 32769 and come back as
// -32767.
std::int16_t I16(const Bytes& b, std::size_t at)
{
    return static_cast<std::int16_t>(b[at] | b[at + 1] << 8);
}

class WavUtilityTest : public AudioFixture {
  protected:
    Bytes FileBytes(const std::filesystem::path& path) { return engine::ReadFileBytes(path); }
    // Only builds the path. The folder appears when FromAudioClip saves into it or a test creates
    // it.
    std::filesystem::path Temp(const std::string& name) { return Persistent() / "wav" / name; }
};

// Checks the 44 bytes before the samples field by field, each expected value derived from the
// clip. 100 stereo frames at 44100 Hz give 400 data bytes, 444 in all, a RIFF size of 436, a block
// align of 4 and 176400 bytes per second.
TEST_F(WavUtilityTest, TheHeaderDescribesTheClip)
{
    struct Case {
        int channels, frames, rate;
    };
    // The first clip lasts exactly one second, so its data size and its byte rate are both 17600.
    // The second tells the two fields apart, with 400 against 176400.
    for (const Case c : {Case{1, 8800, 8800}, Case{2, 100, 44100}}) {
        auto clip = AudioClip::Create(
            "c", std::vector<float>(static_cast<std::size_t>(c.channels * c.frames)), c.channels, c.rate);
        const Bytes b = WavUtility::FromAudioClip(clip);
        const int data = c.frames * c.channels * 2;
        // Stops here on a wrong size, since the reads below go up to offset 43 without checking.
        ASSERT_EQ(b.size(), static_cast<std::size_t>(44 + data));
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(I32(b, 4), 36 + data);
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(I32(b, 16), 16);
        EXPECT_EQ(I16(b, 20), 1);
        EXPECT_EQ(I16(b, 22), c.channels);
        EXPECT_EQ(I32(b, 24), c.rate);
        EXPECT_EQ(I32(b, 28), c.rate * c.channels * 2);
        EXPECT_EQ(I16(b, 32), c.channels * 2);
        EXPECT_EQ(I16(b, 34), 16);
        EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
        EXPECT_EQ(I32(b, 40), data);
    }
}

// Writes floats scaled by 32767 and reads them back divided by the same factor. 0.25 becomes
// 8191.75 and rounds to 8192, so what returns is the rounded sample and not the input.
TEST_F(WavUtilityTest, SamplesRoundToTheNearestAndBeyondFullScaleAreLimited)
{
    const std::vector<float> in = {1.0f, -1.0f, 0.5f / 32767, 1.5f / 32767, 1.5f, -2.0f, 0.25f};
    const Bytes b = WavUtility::FromAudioClip(AudioClip::Create("c", in, 1, 8000));
    // The limits are not symmetric: -1.0 scales to -32767, while -2.0 is cut to -32768 and reads
    // back slightly below -1. The two halves, 0.5 and 1.5, go to 0 and 2; rounding halves away
    // from zero would give 1 for the first.
    const std::int16_t expected[] = {32767, -32767, 0, 2, 32767, -32768, 8192}; // ties to even
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_EQ(I16(b, 44 + 2 * i), expected[i]) << i;
    auto back = WavUtility::ToAudioClip(b, 0, "back");
    EXPECT_EQ(back->Name(), "back");
    EXPECT_EQ(back->SampleCount(), in.size());
    EXPECT_EQ(back->Frequency(), 8000);
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_FLOAT_EQ(back->Samples()[i], expected[i] / 32767.0f);
}

// The bytes returned by a saving call must equal those in the file, and the missing folders
// "deep/er" are made on the way.
TEST_F(WavUtilityTest, SavingMakesTheFolderAndReplacesTheFile)
{
    const auto path = Temp("deep/er/a.wav");
    auto clip = AudioClip::Create("c", {0.1f, 0.2f}, 2, 8000);
    const Bytes first = WavUtility::FromAudioClip(clip, true, path.string());
    EXPECT_EQ(FileBytes(path), first);
    // The second clip is shorter on purpose, 46 bytes after 48: a file overwritten without being
    // truncated would keep its old length.
    WavUtility::FromAudioClip(AudioClip::Create("c", {0.5f}, 1, 8000), true, path.string());
    EXPECT_EQ(FileBytes(path).size(), 46u);
    // With the flag false the path is ignored, even though one is given.
    WavUtility::FromAudioClip(clip, false, Temp("not-written.wav").string());
    EXPECT_FALSE(std::filesystem::exists(Temp("not-written.wav")));
    EXPECT_THROW(WavUtility::FromAudioClip(nullptr), Error);
    // A file where the folder should be: an error, and the file there stays.
    EXPECT_THROW(WavUtility::FromAudioClip(clip, true, (path / "inside.wav").string()), Error);
    EXPECT_EQ(FileBytes(path).size(), 46u);
}

// sox and Python's wave module write the files; libsndfile reads the same files as a second
// opinion (its integer scaling is by 2^(bits-1), ours by the historical factors).
TEST_F(WavUtilityTest, FilesFromOtherToolsDecode)
{
    // One file to generate: its path, the command line that makes it, and how far our samples may
    // lie from libsndfile's.
    struct Case {
        std::string file, make;
        float tolerance;
    };
    const std::string sox = "sox -n -r 11025 ";
    const std::string synth = " synth 0.05 sine 440 sine 660 gain -3";
    const auto f = [&](const char* n) { return Temp(n).string(); };
    // sox does not create missing folders, so this has to come before the commands run.
    std::filesystem::create_directories(Temp(""));
    // The tolerances follow from the two scales. At 8 bits, 127 reads as 127/127 here and 127/128
    // there, 1/128 apart and within 1/64; at 16 bits the gap is about 1/32768, within 1/16384. The
    // 24- and 32-bit scales agree, and float samples must match exactly.
    const Case cases[] = {
        {f("s8.wav"), sox + "-c 1 -b 8 -e unsigned-integer " + f("s8.wav") + synth, 1.0f / 64},
        {f("s16.wav"), sox + "-c 2 -b 16 " + f("s16.wav") + synth, 1.0f / 16384},
        {f("s24.wav"), sox + "-c 2 -b 24 " + f("s24.wav") + synth, 1e-6f},
        {f("s32.wav"), sox + "-c 1 -b 32 " + f("s32.wav") + synth, 1e-6f},
        {f("sf.wav"), sox + "-c 2 -b 32 -e floating-point " + f("sf.wav") + synth, 0.0f},
    };
    for (const Case& c : cases) {
        // Qualified because the plain name finds the fixture's Run, which takes Lua source, while
        // this one takes a shell command.
        host::test::Run(c.make);
        const Bytes bytes = FileBytes(c.file);
        auto ours = WavUtility::ToAudioClip(bytes, 0, "ours");
        auto theirs = AudioClip::Decode("theirs", bytes);
        // Must stop on a mismatch, as the loop below uses one clip's size to index both.
        ASSERT_EQ(ours->SampleCount(), theirs->SampleCount()) << c.file;
        EXPECT_EQ(ours->Channels(), theirs->Channels()) << c.file;
        EXPECT_EQ(ours->Frequency(), 11025) << c.file;
        for (std::size_t i = 0; i < ours->Samples().size(); ++i)
            ASSERT_NEAR(ours->Samples()[i], theirs->Samples()[i], c.tolerance) << c.file << " sample " << i;
    }
    // The numbers are rate, channels, bytes per sample and frames; the expression gives the stored
    // value for frame i and channel c. As 7 and 256 share no factor, the first 256 frames put
    // every byte value through channel 0.
    PythonWav(Temp("p8.wav"), 8000, 2, 1, 300, "(i * 7 + c * 50) % 256");
    PythonWav(Temp("p16.wav"), 8000, 1, 2, 300, "(i * 211) % 65536 - 32768");
    PythonWav(Temp("p24.wav"), 8000, 1, 3, 300, "(i * 50021) % 16777216 - 8388608");
    auto p8 = WavUtility::ToAudioClip(FileBytes(Temp("p8.wav")), 0, "p8");
    auto p16 = WavUtility::ToAudioClip(FileBytes(Temp("p16.wav")), 0, "p16");
    auto p24 = WavUtility::ToAudioClip(FileBytes(Temp("p24.wav")), 0, "p24");
    ASSERT_EQ(p8->SampleCount(), 300u);
    // Eight-bit samples are unsigned around 128, so a stored 50 reads as -78/127 and a stored 0
    // falls just below -1.
    for (int i = 0; i < 300; ++i) {
        for (int c = 0; c < 2; ++c)
            EXPECT_FLOAT_EQ(p8->Samples()[static_cast<std::size_t>(2 * i + c)],
                            ((i * 7 + c * 50) % 256 - 128) / 127.0f);
        EXPECT_FLOAT_EQ(p16->Samples()[static_cast<std::size_t>(i)], ((i * 211) % 65536 - 32768) / 32767.0f);
        // A 24-bit sample is moved to the top of 32 bits and scaled by 2^-31, so the first frame,
        // -8388608, gives exactly -1. The factor 256.0 is a double because the product would
        // overflow an int near that end.
        EXPECT_FLOAT_EQ(p24->Samples()[static_cast<std::size_t>(i)],
                        static_cast<float>(((i * 50021) % 16777216 - 8388608) * 256.0 * 0x1p-31));
    }
}

// A valid 16-bit mono file with an 18-byte format chunk: data size at 42, samples from 46.
Bytes Wav18()
{
    // The spoiling cases below depend on these offsets: format size at 16, format code at 20,
    // channels at 22, rate at 24, block align at 32, bits at 34, two extension bytes at 36 and
    // "data" at 38. The samples are 32767 and -32767.
    Bytes b = {'R', 'I', 'F', 'F', 0,   0,   0,   0,    'W',  'A', 'V', 'E',  'f',  'm',  't',  ' ', 18,
               0,   0,   0,   1,   0,   1,   0,   0x40, 0x1f, 0,   0,   0x80, 0x3e, 0,    0,    2,   0,
               16,  0,   0,   0,   'd', 'a', 't', 'a',  4,    0,   0,   0,    0xff, 0x7f, 0x01, 0x80};
    // The size field leaves out the first 8 bytes, so this 50-byte file stores 42. The copy keeps
    // the host's byte order, which must be little-endian.
    const auto riff = static_cast<std::uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    return b;
}

// Overwrites two bytes in place, low byte first: 5000 is stored as 0x88 0x13. The buffer is not
// grown, so at + 1 must already exist.
void Put16(Bytes& b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST_F(WavUtilityTest, AnEighteenByteFormatChunkAndOtherChunksAreRead)
{
    auto clip = WavUtility::ToAudioClip(Wav18(), 0, "w");
    ASSERT_EQ(clip->SampleCount(), 2u);
    EXPECT_FLOAT_EQ(clip->Samples()[0], 1.0f);
    EXPECT_FLOAT_EQ(clip->Samples()[1], -32767 / 32767.0f);
    EXPECT_EQ(clip->Frequency(), 8000);
    // A LIST chunk between the format and the data is stepped over, not read as the data.
    Bytes listed = Wav18();
    // The size field says 3, but RIFF chunks are padded to an even length, so a fourth byte
    // follows. A reader that forgets the padding looks for the next chunk one byte too early.
    const Bytes list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Offset 38 is where the format chunk ends, 12 + 8 + 18. The RIFF size stays at 42 although
    // the file grows to 62 bytes, so decoding must not depend on it.
    listed.insert(listed.begin() + 38, list.begin(), list.end());
    EXPECT_EQ(WavUtility::ToAudioClip(listed, 0, "w")->Samples(), clip->Samples());
}

// Every case starts from a fresh valid file and spoils one thing, so the expected message can be
// tied to that one change.
TEST_F(WavUtilityTest, LyingHeadersAreRefusedBeforeAnyAllocation)
{
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        const char* message;
    };
    // A data size of 0xFFFFFFF0 added to the offset 46 wraps to 30 in 32 bits, which would look as
    // if it lay inside the file. Cutting to 38 bytes removes exactly the data chunk and its
    // samples, and renaming the chunk at 12 puts data ahead of any format.
    const Case cases[] = {
        {"too short", [](Bytes& b) { b.resize(10); }, "no RIFF/WAVE header"},
        {"not RIFF", [](Bytes& b) { b[0] = 'X'; }, "no RIFF/WAVE header"},
        {"data past the file", [](Bytes& b) { Put32(b, 42, 1000); }, "data size 1000 at offset 42 runs past"},
        {"data size overflow", [](Bytes& b) { Put32(b, 42, 0xFFFFFFF0u); }, "runs past the end"},
        {"format size overflow", [](Bytes& b) { Put32(b, 16, 0x7FFFFFFFu); }, "chunk size 2147483647"},
        {"short format chunk", [](Bytes& b) { Put32(b, 16, 8); }, "format chunk of 8 bytes"},
        {"no channels", [](Bytes& b) { Put16(b, 22, 0); }, "channel count 0"},
        {"absurd channels", [](Bytes& b) { Put16(b, 22, 5000); }, "channel count 5000"},
        {"no sample rate", [](Bytes& b) { Put32(b, 24, 0); }, "sample rate 0"},
        {"absurd sample rate", [](Bytes& b) { Put32(b, 24, 0x7FFFFFFF); }, "sample rate 2147483647"},
        {"block align 0", [](Bytes& b) { Put16(b, 32, 0); }, "block align 0"},
        {"block align absurd", [](Bytes& b) { Put16(b, 32, 60000); }, "block align 60000"},
        {"12 bits", [](Bytes& b) { Put16(b, 34, 12); }, "12 bit depth is not supported."},
        {"negative bits", [](Bytes& b) { Put16(b, 34, 0xFFF0); }, "-16 bit depth is not supported."},
        {"no data chunk", [](Bytes& b) { b.resize(38); }, "no data chunk"},
        {"data before format", [](Bytes& b) { std::memcpy(b.data() + 12, "data", 4); }, "data chunk before"},
    };
    for (const Case& c : cases) {
        Bytes b = Wav18();
        c.spoil(b);
        try {
            WavUtility::ToAudioClip(b, 0, "bad");
            // Reached only when the decoder returned normally. An exception of a type other than
            // Error is not caught below and fails the whole test.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// Only the format code changes; the 16-bit depth is still there, and both samples are decoded
// after the warning.
TEST_F(WavUtilityTest, AnUnknownFormatCodeIsWarnedAboutAndReadAsPcm)
{
    Bytes b = Wav18();
    Put16(b, 20, 85);
    EXPECT_EQ(WavUtility::ToAudioClip(b, 0, "w")->SampleCount(), 2u);
    engine::EngineLog::Instance().Flush();
    EXPECT_TRUE(Logged("Unknown wav code format:85"));
}

// A refused path gives a null clip and a log line, not an exception. The limit is on reading:
// FromAudioClip writes the outside files here without complaint.
TEST_F(WavUtilityTest, FilesAreReadOnlyFromTheDataFolders)
{
    const auto inside = Temp("in.wav");
    WavUtility::FromAudioClip(AudioClip::Create("c", {0.25f, 0.5f}, 1, 8000), true, inside.string());
    Run("clip = Host.WavUtility.ToAudioClipFromString('" + inside.string() + "')");
    Run("assert(clip.name == 'wav' and clip.samples == 2 and clip.frequency == 8000)");

    host::test::TempFolder outside;
    WavUtility::FromAudioClip(AudioClip::Create("c", {0.25f}, 1, 8000), true, outside.File("out.wav"));
    const std::string sibling = Persistent().string() + "2/x.wav"; // a prefix of the folder's name
    WavUtility::FromAudioClip(AudioClip::Create("c", {0.25f}, 1, 8000), true, sibling);
    std::filesystem::create_symlink(outside.File("out.wav"), Temp("link.wav"));
    // The targets exist, so a missing file cannot explain the refusal. The last two paths begin
    // inside the data folder and leave it through a link and through "..", so comparing the
    // unresolved text would accept them.
    for (const std::string& path :
         {outside.File("out.wav"), sibling, Temp("link.wav").string(),
          (Persistent() / "wav" / ".." / ".." / "persistent2" / "x.wav").string()}) {
        // Without this, the message logged for the first path would satisfy the check for the
        // later ones.
        log.clear();
        EXPECT_EQ(WavUtility::ToAudioClipFromString(path), nullptr) << path;
        engine::EngineLog::Instance().Flush();
        EXPECT_TRUE(Logged("only files in the application's data folders")) << path;
    }
    // This folder lies beside the data folder, not in it, so it is removed separately.
    std::filesystem::remove_all(Persistent().string() + "2");
}

// The result is not the width of the stored samples, which is 16. The clips hold 8800 / 8800 = 1,
// 88200 / 44100 = 2 and 1000000 / 1000 = 1000 values per unit of rate; the first two come back as
// such and the third throws.
TEST_F(WavUtilityTest, BitDepthIsTheHistoricalFormula)
{
    EXPECT_EQ(WavUtility::BitDepth(AudioClip::Create("c", std::vector<float>(8800), 1, 8800)), 1);
    EXPECT_EQ(WavUtility::BitDepth(AudioClip::Create("c", std::vector<float>(2 * 44100), 2, 44100)), 2 * 1);
    EXPECT_THROW(WavUtility::BitDepth(AudioClip::Create("c", std::vector<float>(1000000), 1, 1000)),
                 host::WavOverflowError);
}

} // namespace
} // namespace tilehost::test
