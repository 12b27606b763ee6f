// The demo end to end, as `make run` plays it headless: packaged, against its development server
// on a free loopback port, with the self-play input (games/demo/Input/self-play.jsonl). Each
// screen's screenshot is held against its golden image (tests/app/golden/self-play/, remade
// with scripts/bless-golden-images), the server's round log is replayed by the
// rules, and the recorded mix is heard where music plays.
#include "RoundLog.h"
#include "RunProcess.h"
#include "engine/render/GoldenImage.h"

#include <gmock/gmock.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace tilehost::app::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kTilehost = TILEHOST_BINARY_DIR "/src/app/tilehost";
const fs::path kGoldens = fs::path(TILEHOST_SOURCE_DIR) / "tests" / "app" / "golden" / "self-play";

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Shot {
    fs::path file;
    double gameTime = 0;
};

std::vector<Shot> Shots(const std::string& log)
{
    std::vector<Shot> shots;
    const std::regex line(R"(^screenshot: (.*) at frame \d+, ([0-9.]+) s game time$)");
    std::istringstream lines(log);
    std::string text;
    std::smatch m;
    while (std::getline(lines, text))
        if (std::regex_match(text, m, line)) shots.push_back({m[1].str(), std::stod(m[2].str())});
    return shots;
}

// RMS of both channels over [from, to) seconds of the recording.
double Rms(const std::vector<float>& mix, int channels, int rate, double from, double to)
{
    const auto a = static_cast<std::size_t>(std::max(0.0, from) * rate) * channels;
    const auto b = std::min(mix.size(), static_cast<std::size_t>(to * rate) * channels);
    double sum = 0;
    for (std::size_t i = a; i < b; ++i)
        sum += mix[i] * mix[i];
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
}

TEST(GoldenSelfPlay, TheDemoPlaysItselfThroughItsScreensAgainstItsServer)
{
    const fs::path dir = fs::temp_directory_path() / ("tilehost-self-play-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const std::string package = TILEHOST_SOURCE_DIR "/scripts/package-game " + kTilehost +
                                " " TILEHOST_SOURCE_DIR "/games/demo " + (dir / "demo").string() +
                                " >/dev/null 2>&1";
    ASSERT_EQ(std::system(package.c_str()), 0);
    const fs::path out = dir / "out";
    const RunResult run =
        RunProgram({TILEHOST_SOURCE_DIR "/scripts/self-play", kTilehost, (dir / "demo").string(),
                    TILEHOST_SOURCE_DIR "/games/demo/Input/self-play.jsonl", out.string()},
                   {}, SIGINT, std::chrono::seconds(150));
    const std::string log = ReadAll(out / "run.log");
    ASSERT_EQ(run.exitCode, 0) << run.output << log;
    // The summary of make run: what was reached, measured and written.
    EXPECT_THAT(run.output, HasSubstr("screens reached: login, lobby, lobby-scrolled, table, round-end"));
    EXPECT_THAT(run.output,
                ::testing::ContainsRegex("frame cost: mean [0-9.]+ ms, 99th percentile [0-9.]+ ms"));
    EXPECT_THAT(run.output, ::testing::ContainsRegex("draw calls: [1-9][0-9]* in 5 frames drawn"));
    std::smatch messages;
    ASSERT_TRUE(
        std::regex_search(run.output, messages, std::regex(R"(messages: (\d+) sent, (\d+) received)")));
    EXPECT_GE(std::stoi(messages[1]), 8); // login, list, join, the discards, the claims, leave
    EXPECT_GT(std::stoi(messages[2]), std::stoi(messages[1])); // and every push of the round
    EXPECT_THAT(run.output, HasSubstr((out / "audio.wav").string()));
    EXPECT_THAT(log, ::testing::ContainsRegex("voice message of 1\\.[0-9]+ s saved"));

    // Every screen as it looked when blessed; every golden image still has its screenshot.
    const std::vector<Shot> shots = Shots(log);
    ASSERT_FALSE(shots.empty()) << log;
    std::set<std::string> taken;
    for (const Shot& shot : shots) {
        taken.insert(shot.file.filename().string());
        EXPECT_TRUE(test::MatchesGolden(engine::ReadPng(shot.file),
                                        "app/golden/self-play/" + shot.file.filename().string(), {3, 400}));
    }
    if (fs::is_directory(kGoldens)) {
        for (const auto& golden : fs::directory_iterator(kGoldens)) {
            EXPECT_TRUE(taken.count(golden.path().filename().string()))
                << golden.path() << " has no screenshot any more: remove it or take it again";
        }
    }

    // The server's round, replayed; a run that saw the round's end must have logged a round.
    const auto events = test::RoundEvents(log);
    if (taken.count("round-end.png") || !events.empty()) {
        EXPECT_THAT(test::CheckRound(events), ::testing::IsEmpty());
    }

    // Music from the lobby on: the half second before each screenshot but the login screen's.
    SF_INFO info{};
    SNDFILE* file = sf_open((out / "audio.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> mix(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    sf_readf_float(file, mix.data(), info.frames);
    sf_close(file);
    for (const Shot& shot : shots) {
        const std::string name = shot.file.filename().string();
        if (name == "login.png") continue;
        EXPECT_GT(Rms(mix, info.channels, info.samplerate, shot.gameTime - 0.5, shot.gameTime), 0.01)
            << "silence before " << name << " at " << shot.gameTime << " s";
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace tilehost::app::testing
