// The resource manager's asset paths against bare baselines in the same run:
// - LoadAB plus the first asset of a 10 MB bundle of stored textures, against one read() of the
//   same file and stb_image decoding the first texture straight from those bytes ("ratio" = bare
//   time over ours: above 1, ours is faster);
// - a cached LoadTexture hit against a std::unordered_map<std::string, ...> lookup of the same
//   name ("ratio" = ours over bare per call: below 1, ours is faster).
#include "engine/assets/PackagedResources.h"
#include "engine/assets/Storage.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleWriter.h"
#include "engine/core/Files.h"
#include "engine/frame/Engine.h"
#include "engine/scene/GameObject.h"
#include "host/resources/ResManager.h"
#include "host/setup/HostSetup.h"

#include "RateReport.h"

#include <benchmark/benchmark.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>
#include <unordered_map>

namespace {

namespace fs = std::filesystem;
using namespace tilehost;

// A game folder with the bundle "textures": five 1024 x 512 PNGs of noise (stored, ~10 MB), and
// a packaged texture "UI/logo"; an engine with the host installed and its resource manager.
struct Fixture {
    // The process id in the folder name keeps two runs at the same time apart, and the destructor
    // removes the whole tree.
    fs::path root = fs::temp_directory_path() / ("tilehost-bench-assets-" + std::to_string(::getpid()));
    std::unique_ptr<engine::Engine> engine;
    // Borrowed from GetInstance, not owned here; the constructor sets it last, once the host is
    // installed.
    host::ResManager* manager = nullptr;
    fs::path bundleFile;
    // The place of the first PNG inside the bundle file, so that the baseline can decode it
    // without reading the bundle's own structure.
    std::size_t firstEntryOffset = 0, firstEntrySize = 0;

    // Files come first and the engine second, since its storage and resources are pointed at
    // folders that must already be filled.
    Fixture()
    {
        fs::create_directories(root / "Resources/UI");
        fs::create_directories(root / "StreamingAssets/res");
        // A fixed seed gives the same pixels on every run. Noise hardly compresses, so each PNG
        // stays near its raw 1024 * 512 * 4 = 2,097,152 bytes, and five make about 10 MB.
        std::mt19937 random(7);
        std::vector<engine::BundleAsset> assets;
        for (int i = 0; i < 5; ++i) {
            std::vector<std::uint8_t> pixels(1024 * 512 * 4);
            for (auto& p : pixels)
                p = static_cast<std::uint8_t>(random());
            engine::BundleAsset asset;
            asset.name = "tex" + std::to_string(i);
            asset.kind = engine::AssetKind::Texture;
            asset.entry = asset.name + ".png";
            // stb hands over the encoded PNG through the callback, which appends each piece to
            // asset.bytes, so any number of calls builds the same file. The last argument is the
            // length of a row: 1024 pixels of 4 bytes, 4096 bytes.
            stbi_write_png_to_func(
                [](void* out, void* data, int size) {
                    auto* bytes = static_cast<std::vector<std::uint8_t>*>(out);
                    bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data),
                                  static_cast<std::uint8_t*>(data) + size);
                },
                &asset.bytes, 1024, 512, 4, pixels.data(), 1024 * 4);
            assets.push_back(std::move(asset));
        }
        bundleFile = root / "StreamingAssets/res/textures";
        engine::WriteBundle(bundleFile, "textures", assets);
        // Where the first texture's bytes lie in the file (stored: they appear as they are).
        const auto file = engine::ReadFileBytes(bundleFile);
        const auto& first = assets.front().bytes;
        // Counted from the start of the file, so the same offset added to a buffer holding the
        // whole file points at the PNG's first byte.
        firstEntryOffset = std::search(file.begin(), file.end(), first.begin(), first.end()) - file.begin();
        firstEntrySize = first.size();
        // The bytes spell {"bundles":[]}, a manifest whose list of bundles is empty.
        engine::WriteBundle(
            root / "StreamingAssets/res/res", "res",
            {{"manifest",
              engine::AssetKind::Manifest,
              "manifest.json",
              std::vector<std::uint8_t>{'{', '"', 'b', 'u', 'n', 'd', 'l', 'e', 's', '"', ':', '[', ']', '}'},
              {},
              {}}});
        fs::copy_file(fs::path(TILEHOST_SOURCE_DIR) / "tests/engine/assets/fixtures/pixels4x4.png",
                      root / "Resources/UI/logo.png");

        engine = std::make_unique<engine::Engine>();
        // The run folder lies under root too, so what is written there goes away with the rest.
        engine->SetStorage(
            std::make_shared<engine::Storage>(engine::Storage::DefaultsFor(root, root / "run")));
        engine->SetResources(std::make_shared<engine::PackagedResources>(root / "Resources"));
        host::InstallHost(*engine);
        engine->GetWorld().DontDestroyOnLoad(engine->GetWorld().CreateGameObject("DOV"));
        manager = host::ResManager::GetInstance();
    }
    ~Fixture()
    {
        // The engine goes before the folder, so its files are still there while it shuts down.
        engine.reset();
        fs::remove_all(root);
    }
};

// Built by whichever benchmark asks first, before its timed loop, and then shared, so the bundle
// is written and the engine started once per process. The static's destructor removes the folder
// at normal exit.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

double Seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration times the bare path and then ours with separate clocks, so a change in the
// machine's load tends to reach both sums. The results are the counters: the time the library
// reports per iteration covers both paths and the cleanup.
void BM_LoadABFirstTexture(benchmark::State& state)
{
    Fixture& f = Shared();
    double bare = 0, ours = 0;
    const auto size = fs::file_size(f.bundleFile);
    // Allocated once, outside the loop, so the bare time holds no allocation of the file buffer.
    std::vector<std::uint8_t> buffer(size);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const int fd = ::open(f.bundleFile.c_str(), O_RDONLY);
        if (fd < 0 || ::read(fd, buffer.data(), size) != static_cast<ssize_t>(size))
            state.SkipWithError("read");
        ::close(fd);
        int w = 0, h = 0, n = 0;
        // The final 4 asks for RGBA whatever the file holds. Freeing the pixels is part of the
        // bare time, as the clock is read after it.
        stbi_uc* pixels = stbi_load_from_memory(buffer.data() + f.firstEntryOffset,
                                                static_cast<int>(f.firstEntrySize), &w, &h, &n, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
        bare += Seconds(start);

        start = std::chrono::steady_clock::now();
        engine::AssetBundle* bundle = f.manager->LoadAB("textures");
        auto texture = bundle ? bundle->LoadFirstAsset() : nullptr;
        benchmark::DoNotOptimize(texture.get());
        ours += Seconds(start);
        // Checked after the clock is read; a null bundle also ends up here, as it leaves the
        // texture null.
        if (!texture) state.SkipWithError("no texture");
        // Untimed cleanup, so that the next iteration has to load again. The local reference is
        // dropped first, or the texture would still be in use when unused assets are unloaded.
        texture.reset();
        f.manager->UnLoadAB("textures", false);
        f.engine->GetResources()->UnloadUnusedAssets();
    }
    ReportRates(state, bare, ours, static_cast<double>(state.iterations()), "loads");
}
// Real time, because waiting for the file is part of a load and processor time would leave it out.
BENCHMARK(BM_LoadABFirstTexture)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CachedLoadTexture(benchmark::State& state)
{
    Fixture& f = Shared();
    // This first call may load the file; it runs before the loop so that the timed calls find the
    // texture already loaded.
    if (!f.manager->LoadTexture("UI/logo")) state.SkipWithError("no packaged texture");
    std::unordered_map<std::string, std::shared_ptr<engine::Texture>> bare;
    // The deleter does nothing because the map only borrows the texture; an ordinary shared_ptr
    // would delete an object it does not own.
    bare["UI/logo"] =
        std::shared_ptr<engine::Texture>(f.manager->LoadTexture("UI/logo"), [](engine::Texture*) {});
    // Fillers bring the map to 201 entries, so the lookup runs in a populated table. Their null
    // values are never read.
    for (int i = 0; i < 200; ++i)
        bare["UI/other" + std::to_string(i)] = nullptr;
    const std::string name = "UI/logo";
    // Many calls between two clock readings, so that the cost of reading the clock is spread over
    // 1000 of them.
    constexpr int kCalls = 1000;
    double bareSeconds = 0, oursSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i) {
            auto it = bare.find(name);
            benchmark::DoNotOptimize(it->second.get());
        }
        bareSeconds += Seconds(start);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(f.manager->LoadTexture(name));
        oursSeconds += Seconds(start);
    }
    // With 2,000 iterations there are 2,000,000 calls, so 0.05 s in total comes out as 25 ns per
    // call.
    const double calls = static_cast<double>(state.iterations()) * kCalls;
    state.counters["bare_ns"] = benchmark::Counter(bareSeconds / calls * 1e9);
    state.counters["ours_ns"] = benchmark::Counter(oursSeconds / calls * 1e9);
    // Ours over bare, the other way up from ReportRates: 50 ns against 25 ns gives 2.
    state.counters["ratio"] = benchmark::Counter(oursSeconds / bareSeconds);
}
BENCHMARK(BM_CachedLoadTexture)->UseRealTime();

} // namespace
