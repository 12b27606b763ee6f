/*
 * Checks that `Storage` turns configured paths into usable folders and keeps a second name, the
 * data path plus "!assets", that leads to the streaming assets. Each test works inside its own
 * `TempDir` and reads small marker files through that second name to see which folder it reaches.
 * Changing either the data path or the streaming assets path must leave the name leading to the
 * current folder.
 */
#include "engine/assets/Storage.h"
#include "engine/assets/TempDir.h"
#include "engine/core/Error.h"

#include <gtest/gtest.h>

#include <fstream>

using tilehost::Error;
using tilehost::engine::Storage;
using tilehost::test::TempDir;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path)
{
    // A file that cannot be opened reads as an empty string, so a broken link shows up as a failed
    // comparison and not as an exception.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(Storage, DefaultsMakeTheFoldersAndThePackagedAssetsName)
{
    TempDir dir;
    const fs::path game = dir.Path() / "game";
    fs::create_directories(game / "StreamingAssets/res");
    // The unnamed stream closes at the end of the statement, so the text is on disk before it is
    // read back.
    std::ofstream(game / "StreamingAssets/res/ui") << "bundle";

    Storage storage(Storage::DefaultsFor(game, dir.Path() / "run/"));
    EXPECT_EQ(storage.PersistentDataPath(), (dir.Path() / "run/persistent").string());
    EXPECT_EQ(storage.DataPath(), (dir.Path() / "run/data").string());
    EXPECT_EQ(storage.TemporaryCachePath(), (dir.Path() / "run/cache").string());
    for (const auto& folder :
         {storage.PersistentDataPath(), storage.DataPath(), storage.TemporaryCachePath()})
        EXPECT_TRUE(fs::is_directory(folder)) << folder;

    // What scripts build: "{0}/res/{1}" with {0} = data path + "!assets".
    EXPECT_EQ(storage.PackagedAssetsPath(), storage.DataPath() + "!assets");
    // `is_directory` follows symbolic links, so a link to a folder passes too.
    EXPECT_TRUE(fs::is_directory(storage.PackagedAssetsPath()));
    EXPECT_EQ(ReadAll(storage.PackagedAssetsPath() + "/res/ui"), "bundle");
    EXPECT_FALSE(fs::exists(game / "persistent"));
}

TEST(Storage, SettingPathsNormalisesAndRelinks)
{
    TempDir dir;
    fs::create_directories(dir.Path() / "a");
    fs::create_directories(dir.Path() / "b");
    std::ofstream(dir.Path() / "a/which") << "a";
    std::ofstream(dir.Path() / "b/which") << "b";

    // The "x" folder does not exist, so "x/../d" has to be reduced to "d" and not merely passed
    // on.
    Storage storage({(dir.Path() / "p/").string(), (dir.Path() / "x/../d").string(),
                     (dir.Path() / "a").string(), (dir.Path() / "c").string()});
    EXPECT_EQ(storage.PersistentDataPath(), (dir.Path() / "p").string());
    EXPECT_EQ(storage.DataPath(), (dir.Path() / "d").string());
    EXPECT_EQ(ReadAll(storage.PackagedAssetsPath() + "/which"), "a");

    storage.SetStreamingAssetsPath((dir.Path() / "b").string());
    EXPECT_EQ(ReadAll(storage.PackagedAssetsPath() + "/which"), "b");

    // The new data path gets its own "!assets" name, which leads to "b", the folder set last, and
    // not to the "a" given at construction.
    storage.SetDataPath((dir.Path() / "e").string());
    EXPECT_EQ(ReadAll(dir.Path() / "e!assets/which"), "b");

    storage.SetPersistentDataPath((dir.Path() / "q").string());
    EXPECT_TRUE(fs::is_directory(dir.Path() / "q"));
}

TEST(Storage, RefusesUnusablePaths)
{
    TempDir dir;
    std::ofstream(dir.Path() / "file") << "x";
    // An ordinary file sits where the assets name for data path "d" would go, so the last
    // constructor call below must throw and not replace it.
    std::ofstream(dir.Path() / "d!assets") << "taken";
    const std::string a = (dir.Path() / "a").string();
    EXPECT_THROW(Storage({"", a, a, a}), Error);
    EXPECT_THROW(Storage({(dir.Path() / "file").string(), a, a, a}), Error);
    EXPECT_THROW(Storage({a, (dir.Path() / "d").string(), a, a}), Error);
}
