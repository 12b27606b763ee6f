/*
 * Turns script bytes into XXTEA messages and back, for one buffer or a whole folder. EnOneLua
 * packs the bytes into words, appends their length and enciphers; DeEnOneLua reverses this and
 * uses the length word to detect a wrong key. WalkFolder converts each script in memory before
 * writing it back, so a failed conversion leaves the file untouched. The one-argument DeEnOneLua
 * and the folder walks read the shared static key, which must be set before they run.
 */
#include "host/resources/Encrypt.h"

#include "engine/core/Error.h"
#include "engine/core/Files.h"
#include "host/resources/Xxtea.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tilehost::host {

std::string Encrypt::key;
std::string Encrypt::keyOrigin;

namespace {

// A six-byte key fills word 0 and the low half of word 1, and the rest stays zero. Bytes past the
// sixteenth are ignored, so longer keys that agree up to there are the same key.
XxteaKey KeyWords(const std::string& key)
{
    // The key's UTF-8 bytes, cut or zero-padded to 16, as four little-endian words.
    std::uint8_t bytes[16] = {};
    std::memcpy(bytes, key.data(), std::min<std::size_t>(key.size(), 16));
    XxteaKey words{};
    for (int i = 0; i < 4; ++i)
        words[i] = std::uint32_t(bytes[4 * i]) | std::uint32_t(bytes[4 * i + 1]) << 8 |
                   std::uint32_t(bytes[4 * i + 2]) << 16 | std::uint32_t(bytes[4 * i + 3]) << 24;
    return words;
}

// Words are little-endian in the file; on a little-endian machine that is a plain copy.
std::vector<std::uint32_t> ToWords(const std::uint8_t* data, std::size_t size, std::size_t wordCount)
{
    // The zero fill is the padding: bytes after the data in the last word must not be random.
    // wordCount has to be at least size / 4 rounded up, or the copy overruns.
    std::vector<std::uint32_t> words(wordCount, 0);
    if constexpr (std::endian::native == std::endian::little) {
        if (size > 0) std::memcpy(words.data(), data, size);
    } else {
        // Byte 5, for example, lands in word 1 shifted left by 8.
        for (std::size_t i = 0; i < size; ++i) words[i / 4] |= std::uint32_t(data[i]) << (8 * (i % 4));
    }
    return words;
}

Bytes ToBytes(const std::vector<std::uint32_t>& words, std::size_t size)
{
    // size may be smaller than the words hold, which is how deciphering drops the padding and the
    // length word; it must not be larger.
    Bytes bytes(size);
    if constexpr (std::endian::native == std::endian::little) {
        if (size > 0) std::memcpy(bytes.data(), words.data(), size);
    } else {
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
    }
    return bytes;
}

void WalkFolder(const std::filesystem::path& folder, bool encipher, const Encrypt::FileDone& onFile,
                const Encrypt::SkipFile& skip)
{
    std::error_code ec;
    std::vector<std::filesystem::path> folders, files;
    // The listing is completed before any file is rewritten, so writes cannot disturb the
    // iteration, and a listing error stops the walk before this folder is touched.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // The name test below looks at the whole path, so "a.lua.txt" matches, and so does each
        // file under a folder whose own name contains ".lua".
        if (it->is_directory()) folders.push_back(it->path());
        else if (it->path().string().find(".lua") != std::string::npos) files.push_back(it->path());
    }
    if (ec) throw Error("cannot list script folder '" + folder.string() + "': " + ec.message());
    for (const auto& sub : folders) WalkFolder(sub, encipher, onFile, skip);
    for (const auto& file : files) {
        auto bytes = Encrypt::BLoadText(file.string());
        if (!bytes) throw Error("cannot read script file '" + file.string() + "'");
        // A skipped file is neither written nor reported to onFile.
        if (skip && skip(file, *bytes)) continue;
        Bytes result;
        if (encipher) {
            result = Encrypt::EnOneLua(*bytes, Encrypt::key);
        } else {
            auto plain = Encrypt::DeEnOneLua(*bytes, Encrypt::key);
            if (!plain)
                throw Error("script file '" + file.string() + "' is not enciphered with the script key");
            result = std::move(*plain);
        }
        Encrypt::WriteText(file.string(), result);
        if (onFile) onFile(file);
    }
}

} // namespace

Bytes Encrypt::EnOneLua(const Bytes& plain, const std::string& key)
{
    // Empty input stays empty in both directions and gets no length word.
    if (plain.empty()) return plain;
    // The length has to fit the single 32-bit word stored at the end.
    if (plain.size() > 0xFFFFFFFFu) throw Error("script of " + std::to_string(plain.size()) + " bytes is too long");
    // Data words rounded up, plus one for the length: 5 bytes give (5 + 3) / 4 + 1 = 3 words, so
    // 12 bytes come out.
    const std::size_t n = (plain.size() + 3) / 4 + 1;
    auto words = ToWords(plain.data(), plain.size(), n);
    words[n - 1] = static_cast<std::uint32_t>(plain.size());
    XxteaEncipher(words, KeyWords(key));
    return ToBytes(words, 4 * n);
}

std::optional<Bytes> Encrypt::DeEnOneLua(const Bytes& cipher, const std::string& key)
{
    if (cipher.empty()) return cipher;
    const std::size_t n = (cipher.size() + 3) / 4;
    auto words = ToWords(cipher.data(), cipher.size(), n);
    XxteaDecipher(words, KeyWords(key));
    const std::int64_t m = words[n - 1];
    const std::int64_t total = 4 * static_cast<std::int64_t>(n);
    // The length must fit the word count: with 3 words total is 12, and only 5 to 8 bytes need
    // exactly two data words. Signed 64-bit values keep total - 7 from wrapping for a single word,
    // where it is -3.
    if (m < total - 7 || m > total - 4) return std::nullopt;
    return ToBytes(words, static_cast<std::size_t>(m));
}

std::optional<Bytes> Encrypt::DeEnOneLua(const Bytes& luaStr) { return DeEnOneLua(luaStr, key); }

void Encrypt::EnAllLua(const std::string& path, const FileDone& onFile, const SkipFile& skip)
{
    WalkFolder(path, true, onFile, skip);
}

void Encrypt::DeEnAllLua(const std::string& path, const FileDone& onFile) { WalkFolder(path, false, onFile, {}); }

bool Encrypt::IsEnciphered(const Bytes& bytes, const std::string& key)
{
    // Empty input needs its own test because DeEnOneLua returns it as a success.
    return !bytes.empty() && DeEnOneLua(bytes, key).has_value();
}

std::optional<Bytes> Encrypt::BLoadText(const std::string& resName)
{
    std::ifstream in(resName, std::ios::binary);
    if (!in) return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) throw Error("cannot read file '" + resName + "'");
    return bytes;
}

std::optional<std::string> Encrypt::LoadText(const std::string& resName)
{
    auto bytes = BLoadText(resName);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

void Encrypt::WriteText(const std::string& path, const Bytes& bys)
{
    engine::WriteFileBytes(path, bys); // a failed write never leaves half a file
}

void Encrypt::WriteText(const std::string& path, const std::string& str)
{
    WriteText(path, Bytes(str.begin(), str.end()));
}

} // namespace tilehost::host
