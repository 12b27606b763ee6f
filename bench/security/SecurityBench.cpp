// The cipher and digest helpers against OpenSSL's own EVP loop on the same data, in one run:
// ratios are baseline time / helper time (1.0 means the helper adds nothing).
#include "host/security/AESHelper.h"
#include "host/security/Crypto.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tilehost::host {
namespace {

using Clock = std::chrono::steady_clock;

double Nanoseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::nano>(to - from).count();
}

// Runs the helper and two EVP baselines in alternating batches, so that all see the same machine
// load. "ratio" compares with an EVP loop that returns its result in a new array, as the helper
// must; "ratio_cipher_only" with an EVP loop writing into a buffer it keeps.
template <typename Helper, typename FreshArray, typename KeptBuffer>
void Compare(benchmark::State& state, int batch, Helper helper, FreshArray freshArray, KeptBuffer keptBuffer)
{
    double helperNs = 0, freshNs = 0, keptNs = 0;
    std::int64_t count = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < batch; ++i)
            helper();
        const auto t1 = Clock::now();
        for (int i = 0; i < batch; ++i)
            freshArray();
        const auto t2 = Clock::now();
        for (int i = 0; i < batch; ++i)
            keptBuffer();
        const auto t3 = Clock::now();
        helperNs += Nanoseconds(t0, t1);
        freshNs += Nanoseconds(t1, t2);
        keptNs += Nanoseconds(t2, t3);
        count += batch;
    }
    state.counters["us_helper"] = helperNs / 1e3 / static_cast<double>(count);
    state.counters["us_evp"] = freshNs / 1e3 / static_cast<double>(count);
    state.counters["us_evp_kept"] = keptNs / 1e3 / static_cast<double>(count);
    state.counters["ratio"] = freshNs / helperNs;
    state.counters["ratio_cipher_only"] = keptNs / helperNs;
}

std::string AsciiText(std::size_t size)
{
    std::mt19937 rng(1);
    std::string text(size, ' ');
    for (char& c : text)
        c = static_cast<char>(0x20 + rng() % 0x5F);
    return text;
}

// AES-256-ECB with PKCS #7 into a buffer that already exists: the cipher's own cost.
std::size_t EvpRun(EVP_CIPHER_CTX* ctx, bool encrypt, const unsigned char* key, const std::uint8_t* in,
                   std::size_t size, std::uint8_t* out)
{
    int n = 0, last = 0;
    if (encrypt) {
        EVP_EncryptInit_ex2(ctx, EVP_aes_256_ecb(), key, nullptr, nullptr);
        EVP_EncryptUpdate(ctx, out, &n, in, static_cast<int>(size));
        EVP_EncryptFinal_ex(ctx, out + n, &last);
    } else {
        EVP_DecryptInit_ex2(ctx, EVP_aes_256_ecb(), key, nullptr, nullptr);
        EVP_DecryptUpdate(ctx, out, &n, in, static_cast<int>(size));
        if (EVP_DecryptFinal_ex(ctx, out + n, &last) != 1) throw std::runtime_error("bad padding");
    }
    return static_cast<std::size_t>(n + last);
}

void AesEncrypt1MiB(benchmark::State& state)
{
    AESHelper::InitCore();
    const std::string text = AsciiText(1 << 20);
    const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto* key = reinterpret_cast<const unsigned char*>(AESHelper::Key.data());
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    std::vector<std::uint8_t> kept(text.size() + 16);
    Compare(
        state, 16, [&] { benchmark::DoNotOptimize(AESHelper::AESEncrypt(text)); },
        [&] {
            Bytes out(text.size() / 16 * 16 + 16);
            out.resize(EvpRun(ctx.get(), true, key, in, text.size(), out.data()));
            benchmark::DoNotOptimize(out);
        },
        [&] {
            benchmark::DoNotOptimize(EvpRun(ctx.get(), true, key, in, text.size(), kept.data()));
            benchmark::ClobberMemory();
        });
}

void AesDecrypt1MiB(benchmark::State& state)
{
    AESHelper::InitCore();
    const Bytes sealed = AESHelper::AESEncrypt(AsciiText(1 << 20));
    const auto* key = reinterpret_cast<const unsigned char*>(AESHelper::Key.data());
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    std::vector<std::uint8_t> kept(sealed.size() + 16);
    Compare(
        state, 16, [&] { benchmark::DoNotOptimize(AESHelper::AESDecrypt(sealed)); },
        [&] {
            std::string out(sealed.size() + 16, '\0');
            out.resize(EvpRun(ctx.get(), false, key, sealed.data(), sealed.size(),
                              reinterpret_cast<std::uint8_t*>(out.data())));
            benchmark::DoNotOptimize(out);
        },
        [&] {
            benchmark::DoNotOptimize(
                EvpRun(ctx.get(), false, key, sealed.data(), sealed.size(), kept.data()));
            benchmark::ClobberMemory();
        });
}

// MD5 of a 100 MiB file; the baseline reads it with plain stdio in 1 MiB pieces.
void Md5File100MiB(benchmark::State& state)
{
    const std::string path = (std::filesystem::temp_directory_path() / "tilehost-bench-md5.bin").string();
    {
        std::mt19937_64 rng(2);
        std::vector<std::uint64_t> chunk((1 << 20) / 8);
        std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"), std::fclose);
        if (!file) throw std::runtime_error("cannot write " + path);
        for (int i = 0; i < 100; ++i) {
            for (auto& v : chunk)
                v = rng();
            std::fwrite(chunk.data(), 8, chunk.size(), file.get());
        }
    }
    std::vector<unsigned char> buffer(1 << 20);
    const auto evpLoop = [&] {
        std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), std::fclose);
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr);
        while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get()))
            EVP_DigestUpdate(ctx.get(), buffer.data(), n);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(ctx.get(), digest, &size);
        benchmark::DoNotOptimize(digest);
    };
    // A digest has no result array, so both baselines are the same plain loop.
    Compare(
        state, 1, [&] { benchmark::DoNotOptimize(Crypto::MD5File(path)); }, evpLoop, evpLoop);
    std::filesystem::remove(path);
}

BENCHMARK(AesEncrypt1MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(AesDecrypt1MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(Md5File100MiB)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
} // namespace tilehost::host
