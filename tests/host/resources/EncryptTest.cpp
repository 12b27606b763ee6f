/*
 * Checks the enciphering of Lua scripts at three levels: the word cipher, the byte format around
 * it, and the helpers that rewrite files and whole folders. The cipher is compared with a Python
 * reference routine, run as a separate process over text files. EnOneLua and DeEnOneLua are
 * inverses under the same key, given as an argument or taken from the static Encrypt::key. That
 * key is shared by the whole process, so tests that set it clear it at the end.
 */
#include "host/resources/Encrypt.h"
#include "host/resources/Xxtea.h"

#include "engine/core/Error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

using namespace tilehost::host;
namespace fs = std::filesystem;

namespace {
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Reads the word at a word index, lowest byte first: 61 62 63 00 gives 0x00636261. Each byte is
// widened before its shift, because a byte promoted to int could overflow when shifted by 24. The
// caller keeps 4 * index + 3 inside the bytes.
std::uint32_t Word(const Bytes& bytes, std::size_t index)
{
    return std::uint32_t(bytes[4 * index]) | std::uint32_t(bytes[4 * index + 1]) << 8 |
           std::uint32_t(bytes[4 * index + 2]) << 16 | std::uint32_t(bytes[4 * index + 3]) << 24;
}

// The random suffix keeps runs at the same time out of each other's folder, and the destructor
// removes the folder even when an ASSERT leaves the test early.
struct TempDir {
    fs::path path;
    TempDir() : path(fs::temp_directory_path() / ("tilehost-encrypt-" + std::to_string(std::random_device{}())))
    {
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Writes each word lowest byte first, so the text shows the bytes in memory order: 0x34333231
// becomes "31323334".
std::string Hex(const std::vector<std::uint32_t>& words)
{
    std::string out;
    char buf[9];
    for (auto w : words) {
        for (int i = 0; i < 4; ++i) {
            std::snprintf(buf, sizeof buf, "%02x", (w >> (8 * i)) & 0xFF);
            out += buf;
        }
    }
    return out;
}
} // namespace

// The script is padded to whole words and one length word follows: 5 bytes take 8 and then 4, so
// 12, while 4 bytes need no padding and give 8.
TEST(Encrypt, FileFormatKeepsTheLengthWordAfterThePaddedScript)
{
    struct Case {
        std::string script;
        std::size_t fileSize;
    } cases[] = {{"abc", 8}, {"abcd", 8}, {"abcde", 12}, {std::string(100, 'x'), 104}};
    for (const auto& c : cases) {
        const Bytes cipher = Encrypt::EnOneLua(B(c.script), "123456");
        EXPECT_EQ(cipher.size(), c.fileSize) << c.script;
        std::vector<std::uint32_t> words(cipher.size() / 4);
        for (std::size_t i = 0; i < words.size(); ++i) words[i] = Word(cipher, i);
        // The key words are read lowest byte first as well: the characters 1234 are 31 32 33 34,
        // hence 0x34333231, and 56 gives 0x3635.
        XxteaDecipher(words, {0x34333231u, 0x3635u, 0, 0}); // "123456" padded with zeros
        // The length word is what lets deciphering cut the padding off again; for "abc" it holds
        // 3, not 4.
        EXPECT_EQ(words.back(), c.script.size()) << c.script;
        EXPECT_EQ(Encrypt::DeEnOneLua(cipher, "123456"), B(c.script));
    }
}

// Refused input gives nullopt, while an empty file gives an empty but present result, so callers
// can tell the two apart.
TEST(Encrypt, DecipheringRejectsPlainAndForeignBytesAndKeepsEmptyFilesEmpty)
{
    EXPECT_EQ(Encrypt::DeEnOneLua(B("print('hello world')\n"), "123456"), std::nullopt);
    EXPECT_EQ(Encrypt::DeEnOneLua(Encrypt::EnOneLua(B("return 1"), "123456"), "654321"), std::nullopt);
    EXPECT_EQ(Encrypt::DeEnOneLua(Bytes{}, "123456"), Bytes{});
    EXPECT_EQ(Encrypt::EnOneLua(Bytes{}, "123456"), Bytes{});
}

TEST(Encrypt, KeysAreCutOrZeroPaddedToSixteenBytes)
{
    const Bytes script = B("return 'keyed'");
    const std::string sixteen = "0123456789abcdef";
    EXPECT_EQ(Encrypt::EnOneLua(script, sixteen + "tail"), Encrypt::EnOneLua(script, sixteen));
    // The zero bytes are built by count, since a literal converted to std::string would end at its
    // first zero. Six characters and ten zeros make the sixteen.
    EXPECT_EQ(Encrypt::EnOneLua(script, "123456"), Encrypt::EnOneLua(script, std::string("123456") + std::string(10, '\0')));
    EXPECT_NE(Encrypt::EnOneLua(script, "123456"), Encrypt::EnOneLua(script, "123457"));
}

TEST(Encrypt, StaticKeyIsTheOneDeEnOneLuaUses)
{
    // Only the deciphering call leaves out its key, so it has to pick up this one.
    Encrypt::key = "246810";
    EXPECT_EQ(Encrypt::DeEnOneLua(Encrypt::EnOneLua(B("x=1"), "246810")), B("x=1"));
    Encrypt::key.clear();
}

TEST(Xxtea, MatchesTheReferenceRoutineOnRandomMessages)
{
    // The fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937 rng(20261222);
    auto next = [&rng] { return static_cast<std::uint32_t>(rng()); };
    const XxteaKey key{next(), next(), next(), next()};
    std::string input, expected;
    // The sizes start at a single word, the smallest message, and include odd counts as well as a
    // longer one.
    for (std::size_t n : {1, 2, 3, 5, 13, 64, 257}) {
        std::vector<std::uint32_t> words(n);
        for (auto& w : words) w = next();
        auto enciphered = words;
        XxteaEncipher(enciphered, key);
        auto deciphered = enciphered;
        XxteaDecipher(deciphered, key);
        EXPECT_EQ(deciphered, words);
        // Each size adds two requests, e with the plain words and d with the enciphered ones. The
        // expected answers are added in the same order, because the outputs are compared as one
        // text.
        input += "e " + Hex(words) + "\nd " + Hex(enciphered) + "\n";
        expected += Hex(enciphered) + "\n" + Hex(words) + "\n";
    }
    // The input is written through a temporary stream, which closes the file before the command
    // reads it.
    TempDir dir;
    { std::ofstream(dir.path / "in.txt") << input; }
    const std::string command = std::string(TILEHOST_PYTHON) + " " + TILEHOST_SOURCE_DIR +
                                "/tests/host/resources/btea_reference.py " + Hex({key[0], key[1], key[2], key[3]}) +
                                " < " + (dir.path / "in.txt").string() + " > " + (dir.path / "out.txt").string();
    // Without a successful run there is no output worth comparing, so the test ends here and shows
    // the command.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream out(dir.path / "out.txt");
    std::string actual((std::istreambuf_iterator<char>(out)), {});
    EXPECT_EQ(actual, expected);
}

TEST(Encrypt, FolderWalkRewritesLuaFilesInPlaceAndStopsAtAForeignFile)
{
    TempDir dir;
    fs::create_directories(dir.path / "engine");
    { std::ofstream(dir.path / "main.lua") << "return 'main'"; }
    { std::ofstream(dir.path / "engine" / "Bridge.lua") << "return 'bridge'"; }
    { std::ofstream(dir.path / "notes.txt") << "left alone"; }
    // The folder functions take no key argument, so this static key serves both directions.
    Encrypt::key = "135790";
    std::vector<std::string> done;
    Encrypt::EnAllLua(dir.path.string(), [&](const fs::path& p) { done.push_back(p.filename().string()); });
    EXPECT_EQ(done, (std::vector<std::string>{"Bridge.lua", "main.lua"})); // subfolders first
    // The file on disk is now enciphered, so it is read as bytes and deciphered here; the text
    // file beside it must be unchanged.
    EXPECT_EQ(Encrypt::DeEnOneLua(*Encrypt::BLoadText((dir.path / "main.lua").string())), B("return 'main'"));
    EXPECT_EQ(Encrypt::LoadText((dir.path / "notes.txt").string()), "left alone");

    Encrypt::DeEnAllLua(dir.path.string());
    EXPECT_EQ(Encrypt::LoadText((dir.path / "engine" / "Bridge.lua").string()), "return 'bridge'");

    // Deciphering plain files fails on the first one and leaves it untouched.
    EXPECT_THROW(Encrypt::DeEnAllLua(dir.path.string()), tilehost::Error);
    // Bridge.lua comes first in the walk, so it is the file that the failed pass met.
    EXPECT_EQ(Encrypt::LoadText((dir.path / "engine" / "Bridge.lua").string()), "return 'bridge'");
    Encrypt::key.clear();
}

TEST(Encrypt, FileHelpersReportMissingFilesAsNone)
{
    TempDir dir;
    EXPECT_EQ(Encrypt::BLoadText((dir.path / "absent").string()), std::nullopt);
    Encrypt::WriteText((dir.path / "t.txt").string(), std::string("héllo"));
    EXPECT_EQ(Encrypt::LoadText((dir.path / "t.txt").string()), "héllo");
    // WriteText does not create missing folders; it throws instead of losing the text silently.
    EXPECT_THROW(Encrypt::WriteText((dir.path / "no" / "such" / "dir.txt").string(), std::string("x")),
                 tilehost::Error);
}
