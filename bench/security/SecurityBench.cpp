// The cipher and digest helpers against OpenSSL's own EVP loop on the same data, in one run:
// ratios are baseline time / helper time (1.0 means the helper adds nothing).
#include "host/security/AESHelper.h"
#include "host/security/Crypto.h"
#include "host/security/OpenSsl.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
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

// Mostly non-ASCII text, as in messages with Chinese names and chat: every byte goes through the
// full UTF-8 check.
std::string ChineseText(std::size_t size)
{
    static constexpr std::string_view kPiece =
        "{\"name\":\"\xE5\xBC\xA0\xE4\xB8\x89\",\"msg\":\"\xE4\xBD\xA0\xE5\xA5\xBD"
        "\xE4\xB8\x96\xE7\x95\x8C\xE5\x92\x8C\xE7\x89\x8C\"}";
    std::string text;
    while (text.size() + kPiece.size() <= size)
        text += kPiece;
    text.append(size - text.size(), ' ');
    return text;
}

// OpenSSL's EVP loop at its best: the cipher fetched and the key schedule made once, each run only
// restarting the context. AES-256-ECB with PKCS #7 into a buffer that already exists.
class EvpLoop {
  public:
    EvpLoop(bool encrypt, const std::string& key)
        : m_encrypt(encrypt ? 1 : 0), m_cipher(EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr)),
          m_ctx(EVP_CIPHER_CTX_new())
    {
        if (EVP_CipherInit_ex2(m_ctx.get(), m_cipher.get(),
                               reinterpret_cast<const unsigned char*>(key.data()), nullptr, m_encrypt,
                               nullptr) != 1)
            throw std::runtime_error("cipher set-up failed");
    }

    std::size_t Run(const std::uint8_t* in, std::size_t size, std::uint8_t* out)
    {
        int n = 0, last = 0;
        EVP_CipherInit_ex2(m_ctx.get(), nullptr, nullptr, nullptr, m_encrypt, nullptr);
        EVP_CipherUpdate(m_ctx.get(), out, &n, in, static_cast<int>(size));
        if (EVP_CipherFinal_ex(m_ctx.get(), out + n, &last) != 1) throw std::runtime_error("bad padding");
        return static_cast<std::size_t>(n + last);
    }

  private:
    int m_encrypt;
    OpenSslPtr<EVP_CIPHER> m_cipher;
    OpenSslPtr<EVP_CIPHER_CTX> m_ctx;
};

void AesEncrypt1MiB(benchmark::State& state)
{
    AESHelper::InitCore();
    const std::string text = AsciiText(1 << 20);
    const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());
    EvpLoop evp(true, AESHelper::Key);
    std::vector<std::uint8_t> kept(text.size() + 16);
    Compare(
        state, 16, [&] { benchmark::DoNotOptimize(AESHelper::AESEncrypt(text)); },
        [&] {
            Bytes out(text.size() / 16 * 16 + 16);
            out.resize(evp.Run(in, text.size(), out.data()));
            benchmark::DoNotOptimize(out);
        },
        [&] {
            benchmark::DoNotOptimize(evp.Run(in, text.size(), kept.data()));
            benchmark::ClobberMemory();
        });
}

// Decryption of a text of the given size and kind; the baseline returns the bytes as a new string
// without looking at them.
void AesDecrypt(benchmark::State& state, const std::string& text, int batch)
{
    AESHelper::InitCore();
    const Bytes sealed = AESHelper::AESEncrypt(text);
    if (AESHelper::AESDecrypt(sealed) != text) throw std::runtime_error("the text does not come back");
    EvpLoop evp(false, AESHelper::Key);
    std::vector<std::uint8_t> kept(sealed.size() + 16);
    Compare(
        state, batch, [&] { benchmark::DoNotOptimize(AESHelper::AESDecrypt(sealed)); },
        [&] {
            std::string out(sealed.size() + 16, '\0');
            out.resize(evp.Run(sealed.data(), sealed.size(), reinterpret_cast<std::uint8_t*>(out.data())));
            benchmark::DoNotOptimize(out);
        },
        [&] {
            benchmark::DoNotOptimize(evp.Run(sealed.data(), sealed.size(), kept.data()));
            benchmark::ClobberMemory();
        });
}

void AesDecrypt1MiB(benchmark::State& state)
{
    AesDecrypt(state, AsciiText(1 << 20), 16);
}

void AesDecryptChinese1MiB(benchmark::State& state)
{
    AesDecrypt(state, ChineseText(1 << 20), 16);
}

// A typical message: a short JSON text.
void AesDecrypt200B(benchmark::State& state)
{
    AesDecrypt(state, AsciiText(200), 4096);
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
BENCHMARK(AesDecryptChinese1MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(AesDecrypt200B)->Unit(benchmark::kMillisecond);
BENCHMARK(Md5File100MiB)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
} // namespace tilehost::host
