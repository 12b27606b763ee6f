// ZipUtility against Info-ZIP on the same tree of 2,000 files / 100 MiB, both in each iteration.
// Counter "ratio" is the tool's time over ours: above 1 means ZipUtility is faster.
#include "host/resources/zip/ZipUtility.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tilehost::host::ZipUtility;

// Both benchmarks work on a tree that Tree generates once per process, in a temporary folder named
// after the process id. Each iteration deletes the earlier output, times the command-line tool
// through a shell and then ZipUtility through a direct call. Only ZipUtility's time is reported as
// the iteration time; the tool's appears in the counters. The cleanup object deletes the folder at
// exit.
constexpr int kFiles = 2000;
constexpr std::size_t kTotalBytes = 100u << 20;

// Text-like data (words from a small vocabulary), so that deflate has real work to do.
const fs::path& Tree()
{
    // A static local, so the lambda runs on the first call only. Both benchmarks make that call
    // ahead of their timed loops.
    static const fs::path root = [] {
        fs::path dir = fs::temp_directory_path() / ("tilehost-bench-zip-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The fixed seed gives the same files in every run, which keeps archive sizes comparable.
        std::mt19937 random(42);
        const char* words[] = {"tile ",      "wind ",   "dragon ", "bamboo ", "circle ",
                               "character ", "east ",   "south ",  "west ",   "north ",
                               "flower ",    "season ", "\n",      "pung ",   "kong "};
        for (int i = 0; i < kFiles; ++i) {
            // File 85 becomes tree/d5/s1/f85.txt. As 40 and 7 share no factor, the files spread
            // over 280 folders of 7 or 8 each.
            fs::path file = dir / "tree" / ("d" + std::to_string(i % 40)) / ("s" + std::to_string(i % 7)) /
                            ("f" + std::to_string(i) + ".txt");
            fs::create_directories(file.parent_path());
            std::string text;
            // Integer division: 104,857,600 / 2000 gives 52,428 bytes per file. The last word may
            // overshoot this, hence the resize below.
            std::size_t size = kTotalBytes / kFiles;
            while (text.size() < size)
                text += words[random() % 15];
            text.resize(size);
            std::ofstream(file, std::ios::binary) << text;
        }
        return dir;
    }();
    return root;
}

double Seconds(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Shell(const std::string& command)
{
    // The shell gets the command as it stands, so callers must quote paths. A non-zero status, as
    // when the tool is not found, throws.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

void BM_Zip_VersusInfoZip(benchmark::State& state)
{
    const fs::path& dir = Tree();
    std::vector<std::string> list{(dir / "tree").string()};
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        // Info-ZIP updates an archive that already exists, so a leftover would change the work
        // being timed.
        fs::remove(dir / "ours.zip");
        fs::remove(dir / "theirs.zip");
        // The cd makes the tool store names relative to the folder, starting with tree/.
        theirs += Seconds([&] { Shell("cd '" + dir.string() + "' && zip -6 -r -q theirs.zip tree"); });
        double t = Seconds([&] {
            if (!ZipUtility::Zip(&list, (dir / "ours.zip").string(), "", nullptr))
                state.SkipWithError("zip failed");
        });
        ours += t;
        state.SetIterationTime(t);
    }
    state.counters["ratio"] = theirs / ours;
    state.counters["zip_s"] = theirs / static_cast<double>(state.iterations());
    // Sizes from the last iteration, to show whether a difference in speed was paid for in
    // compression.
    state.counters["bytes_ours"] = static_cast<double>(fs::file_size(dir / "ours.zip"));
    state.counters["bytes_zip"] = static_cast<double>(fs::file_size(dir / "theirs.zip"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotalBytes));
}

void BM_Unzip_VersusInfoUnzip(benchmark::State& state)
{
    const fs::path& dir = Tree();
    fs::path archive = dir / "archive.zip";
    // Built outside the timed part; both unpackers then read this same archive.
    if (!fs::exists(archive)) {
        std::vector<std::string> list{(dir / "tree").string()};
        ZipUtility::Zip(&list, archive.string(), "", nullptr);
    }
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        // Both start without an output folder; unzip would otherwise ask before overwriting files.
        fs::remove_all(dir / "out-ours");
        fs::remove_all(dir / "out-theirs");
        theirs += Seconds(
            [&] { Shell("unzip -q '" + archive.string() + "' -d '" + (dir / "out-theirs").string() + "'"); });
        double t = Seconds([&] {
            if (!ZipUtility::UnzipFile(archive.string(), (dir / "out-ours").string(), "", nullptr))
                state.SkipWithError("unzip failed");
        });
        ours += t;
        state.SetIterationTime(t);
    }
    state.counters["ratio"] = theirs / ours;
    state.counters["unzip_s"] = theirs / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotalBytes));
}

// Removes the generated tree when the benchmarks end.
struct Cleanup {
    ~Cleanup()
    {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do. The path is built anew because Tree's static is created after this object and
        // therefore destroyed before it.
        std::error_code ignored;
        fs::remove_all(fs::temp_directory_path() / ("tilehost-bench-zip-" + std::to_string(::getpid())),
                       ignored);
    }
} cleanup;

} // namespace

// UseManualTime makes the values passed to SetIterationTime count, which leaves the tool's run and
// the deletions out of the reported time.
BENCHMARK(BM_Zip_VersusInfoZip)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unzip_VersusInfoUnzip)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
