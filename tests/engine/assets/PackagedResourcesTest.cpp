/*
 * Resolves asset names to files under a temporary Resources folder and loads them as text,
 * textures, sprites and templates. Each fixture test writes the files it needs, then asks
 * PackagedResources by name, usually without an extension. Three outcomes are kept apart: a found
 * asset, an empty result for an absent one, and an Error for a name that is ambiguous or leaves
 * the folder. The later tests follow cached assets until a sweep releases them, at once or through
 * a task that finishes in a later frame.
 */
#include "engine/assets/PackagedResources.h"
#include "engine/assets/Fixtures.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TempDir.h"
#include "engine/core/Error.h"
#include "engine/scene/Handle.h"
#include "engine/task/TaskScheduler.h"

#include <gtest/gtest.h>

#include <fstream>

using tilehost::Error;
using tilehost::engine::DecodeUtf8;
using tilehost::engine::PackagedResources;
using tilehost::test::TempDir;

namespace {

class PackagedResourcesTest : public ::testing::Test {
  protected:
    // Makes the parent folders first, because opening a file does not create them. Binary mode
    // keeps the bytes as given, and the temporary stream is closed at the end of its statement, so
    // the file is complete on return.
    void Write(const std::string& relative, const std::string& bytes)
    {
        const auto path = m_dir.Path() / "Resources" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Gives the path relative to the root, or "none", so a case can be written as a pair of
    // strings. An Error from Find passes through.
    std::string Found(std::string_view name, const std::vector<std::string_view>& extensions = {})
    {
        const auto path = m_resources.Find(name, extensions);
        return path ? std::filesystem::relative(*path, m_resources.Root()).string() : "none";
    }

    // Has to stay above m_resources, whose initialiser reads this path.
    TempDir m_dir;
    PackagedResources m_resources{m_dir.Path() / "Resources"};
};

} // namespace

TEST_F(PackagedResourcesTest, NamesResolveWithoutExtensionOrExactly)
{
    Write("Config/hmacKey.txt", "k");
    Write("LuaScripts/engine/LuaCSBridge.lua", "exact");
    Write("LuaScripts/engine/LuaCSBridge.lua.bytes", "longer");
    Write("ui/login.json", "{}");
    Write("ui/bg.png", "png");
    Write("ui/bg.json", "{}");
    Write("ui/archive.tar.gz", "gz");
    // A folder is not an asset, so its name has to come back as "none".
    std::filesystem::create_directories(m_dir.Path() / "Resources/ui/folder");

    // Dropping one extension turns LuaCSBridge.lua.bytes into LuaCSBridge.lua, not LuaCSBridge, so
    // the short name matches a single file. Case counts in names, and a leading "./" is ignored.
    const std::pair<std::string, std::string> cases[] = {
        {"Config/hmacKey", "Config/hmacKey.txt"},
        {"Config/hmacKey.txt", "Config/hmacKey.txt"},
        {"LuaScripts/engine/LuaCSBridge.lua", "LuaScripts/engine/LuaCSBridge.lua"}, // exact wins
        {"LuaScripts/engine/LuaCSBridge", "LuaScripts/engine/LuaCSBridge.lua"},
        {"ui/login", "ui/login.json"},
        {"ui/archive", "none"}, // only the last extension is dropped
        {"ui/archive.tar", "ui/archive.tar.gz"},
        {"ui/Login", "none"},
        {"ui/folder", "none"},
        {"ui/missing", "none"},
        {"missing/folder/x", "none"},
        {"./ui/login", "ui/login.json"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(Found(name), expected) << name;

    // Two files that differ only in extension: an error naming both, unless a kind narrows it.
    try {
        m_resources.Find("ui/bg");
        ADD_FAILURE() << "ambiguous name accepted";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("bg.json, bg.png"), std::string::npos) << e.what();
    }
    // Wanted extensions ignore case, so "PNG" picks bg.png.
    EXPECT_EQ(Found("ui/bg", {"PNG", "jpg"}), "ui/bg.png");
    EXPECT_EQ(Found("ui/login", {"png"}), "none");
    // The exact file exists, but the list of extensions applies to full names as well.
    EXPECT_EQ(Found("Config/hmacKey.txt", {"png"}), "none");
}

TEST_F(PackagedResourcesTest, NamesThatLeaveTheFolderAreRefused)
{
    Write("inside.txt", "in");
    // This file really exists next to the folder, so the refusals below cannot be mistaken for a
    // plain miss.
    std::ofstream(m_dir.Path() / "outside.txt") << "secret";
    for (const char* name :
         {"../outside", "../outside.txt", "ui/../../outside", "..", "/etc/passwd", "/", ""})
        EXPECT_THROW(m_resources.Find(name), Error) << name;
    EXPECT_THROW(m_resources.LoadTextAsset("../outside"), Error);
    // The length of 11 keeps the zero byte inside the name. Cut off at that byte, it would read
    // "inside" and match inside.txt.
    EXPECT_THROW(m_resources.Find(std::string_view("inside\0.txt", 11)), Error);
}

TEST_F(PackagedResourcesTest, TextAssetGivesBytesAndText)
{
    using namespace std::string_literals;
    // The literal is split after the byte-order mark because the letters of "caf" are hex digits
    // and would extend the last escape. The s suffix keeps the zero byte, where a plain C string
    // would end.
    const std::string bytes = "\xEF\xBB\xBF"
                              "caf\xC3\xA9 \xF0\x9F\x80\x84\n\x00z"s;
    Write("Config/welcome.txt", bytes);
    Write("data/blob.bytes", std::string("\x00\xFF\xFE", 3));

    const auto text = m_resources.LoadTextAsset("Config/welcome");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Name(), "Config/welcome");
    EXPECT_EQ(std::string(text->Bytes().begin(), text->Bytes().end()), bytes);
    EXPECT_EQ(text->Text(), "caf\xC3\xA9 \xF0\x9F\x80\x84\n\x00z"s); // the byte-order mark is dropped

    const auto blob = m_resources.LoadTextAsset("data/blob");
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->Bytes(), (std::vector<std::uint8_t>{0x00, 0xFF, 0xFE}));
    // The zero byte is kept and each of the two invalid bytes becomes the three-byte U+FFFD: 1 + 3
    // + 3 = 7 bytes.
    EXPECT_EQ(blob->Text(), std::string("\0\xEF\xBF\xBD\xEF\xBF\xBD", 7));

    // An absent name gives null, unlike the names that leave the folder, which throw.
    EXPECT_EQ(m_resources.LoadTextAsset("Config/missing"), nullptr);
}

// One replacement covers the longest valid beginning of a character. E2 82 could still have become
// one, so it yields a single mark; after E0 the byte 80 is not allowed, so E0 80 AF yields three.
TEST(Utf8, InvalidSequencesBecomeOneReplacementEach)
{
    const std::string R = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9\xE2\x82\xAC\xF4\x8F\xBF\xBF",
         "\xC3\xA9\xE2\x82\xAC\xF4\x8F\xBF\xBF"}, // valid up to U+10FFFF
        {"\xC0\xAF", R + R},                      // overlong lead
        {"\xE0\x80\xAF", R + R + R},              // overlong 3 bytes
        {"\xED\xA0\x80", R + R + R},              // surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},      // beyond U+10FFFF
        {"\xE2\x82", R},                          // cut short at the end
        {"\xE2\x82x", R + "x"},                   // cut short
        {"a\x80"
         "b",
         "a" + R + "b"}, // lone continuation
        {"\xFF", R},
        {"x\xEF\xBB\xBF", "x\xEF\xBB\xBF"}, // a byte-order mark only counts at the start
    };
    // PrintToString makes the raw bytes readable in a failure message.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(DecodeUtf8(in), out) << testing::PrintToString(in);
}

TEST_F(PackagedResourcesTest, LoadsEachKindOnceAndSweepsUnusedOnes)
{
    const auto png = tilehost::test::Fixture("pixels4x4.png");
    Write("ui/pixels.png", std::string(png.begin(), png.end()));
    Write("ui/pixels.json", R"({"sprites": [{"name": "corner", "rect": [0, 0, 2, 2]}]})");
    Write("ui/Lobby.json", R"({"object": {"name": "Lobby"}})");
    using tilehost::engine::AssetKind;
    using tilehost::engine::Texture;

    auto texture = m_resources.Load<Texture>("ui/pixels", AssetKind::Texture);
    ASSERT_TRUE(texture);
    // The second load returns the same object, so the file was not decoded into another one.
    EXPECT_EQ(m_resources.Load("ui/pixels", AssetKind::Texture), texture);
    // The sheet beside the image: the first sprite, and a named one as "sheet/sprite".
    auto sprite = m_resources.Load<tilehost::engine::Sprite>("ui/pixels", AssetKind::Sprite);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Name(), "corner");
    // The sprite shares the texture already loaded, and therefore also keeps it alive.
    EXPECT_EQ(sprite->GetTexture(), texture);
    EXPECT_EQ(m_resources.Load<tilehost::engine::Sprite>("ui/pixels/corner", AssetKind::Sprite)->Name(),
              "corner");
    EXPECT_EQ(m_resources.Load("ui/pixels/none", AssetKind::Sprite), nullptr);
    EXPECT_TRUE(m_resources.Load("ui/Lobby", AssetKind::Template));
    // The name exists only as a JSON file, which is no image, so the result is null instead of an
    // error.
    EXPECT_EQ(m_resources.Load("ui/Lobby", AssetKind::Texture), nullptr);
    EXPECT_THROW(m_resources.Load("ui/pixels", AssetKind::Template), Error); // a sheet is no template

    // Held assets survive the sweep; once let go they are released and their handles say so.
    const tilehost::engine::Handle<Texture> handle(texture.get());
    // The held texture and first sprite survive because this test still owns pointers to them.
    EXPECT_EQ(m_resources.UnloadUnusedAssets(), 2u); // the lobby template and the sprite "ui/pixels/corner"
    EXPECT_FALSE(handle.IsNull());
    sprite.reset();
    texture.reset();
    // The texture can go only once the sprite that refers to it has gone, so a single sweep has to
    // manage both.
    EXPECT_GE(m_resources.UnloadUnusedAssets(), 2u);
    EXPECT_TRUE(handle.IsNull());
    EXPECT_EQ(m_resources.CachedCount(), 0u);
}

TEST_F(PackagedResourcesTest, AsyncReleaseFinishesInALaterFrame)
{
    Write("Data/notes.txt", "hello");
    // The pointer returned by Load is dropped at the end of this statement. From here on only the
    // cache owns the asset, and the handle watches it without keeping it alive.
    const tilehost::engine::Handle<tilehost::engine::Asset> handle(
        m_resources.Load("Data/notes", tilehost::engine::AssetKind::Text).get());
    tilehost::engine::Time time;
    tilehost::engine::TaskScheduler tasks(time);
    const auto task = m_resources.UnloadUnusedAssetsAsync(tasks);
    // Starting the task releases nothing yet; the asset is still there in the current frame.
    EXPECT_FALSE(task.IsDone());
    EXPECT_FALSE(handle.IsNull());
    // The next frame has to begin before the resumed tasks run, as this is what lets the waiting
    // task go on.
    time.BeginFrame(0.016, 0.016);
    tasks.RunResumed();
    EXPECT_TRUE(task.IsDone());
    EXPECT_TRUE(handle.IsNull());
}
