// The demo's art made at packaging time: the sprite sheets built into its bundles, every tile
// face drawn and told apart, and the same bytes on every packaging.
#include "engine/assets/Sprite.h"
#include "engine/bundle/AssetBundle.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

namespace tilehost::app::testing {
namespace {

namespace fs = std::filesystem;

const std::string kTilehost = TILEHOST_BINARY_DIR "/src/app/tilehost";

// A file that cannot be opened reads as an empty string, so two missing files would compare equal.
// A caller that compares contents has to check for emptiness as well.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class DemoArt : public ::testing::Test {
  protected:
    // Runs once for the whole suite, packaging the demo into "a" and again into "b". The sprite
    // tests open bundles from "a"; "b" serves only the byte comparison. The exit status is
    // asserted because each test reads what the script wrote.
    static void SetUpTestSuite()
    {
        // The process id keeps test processes running at the same time out of each other's
        // folders. The folder is removed first in case an earlier process with the same id left
        // one behind.
        s_dir = fs::temp_directory_path() / ("tilehost-demo-art-" + std::to_string(getpid()));
        fs::remove_all(s_dir);
        for (const char* out : {"a", "b"})
            ASSERT_EQ(std::system((TILEHOST_SOURCE_DIR "/scripts/package-game " + kTilehost +
                                   " " TILEHOST_SOURCE_DIR "/games/demo " + (s_dir / out).string())
                                      .c_str()),
                      0);
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    static std::shared_ptr<engine::AssetBundle> Open(const std::string& bundle)
    {
        return engine::AssetBundle::OpenFile(s_dir / "a/StreamingAssets/res" / bundle);
    }
    // The cast gives null both for a null asset and for one that is not a Sprite, so callers need
    // only one check.
    static std::shared_ptr<engine::Sprite> SpriteOf(engine::AssetBundle& bundle, const std::string& name)
    {
        return std::dynamic_pointer_cast<engine::Sprite>(bundle.LoadAsset(name));
    }

    static fs::path s_dir;
};

fs::path DemoArt::s_dir;

TEST_F(DemoArt, EveryTileCodeAndTheBackIsADistinctFace)
{
    auto bundle = Open("ui/tiles");
    std::vector<std::string> names;
    // A tile's name is suit * 10 + rank: 11 to 19, 21 to 29, 31 to 39, then 41 to 47, as suit 4
    // has seven ranks. That makes 34 names, and "back" is the 35th.
    for (int suit = 1; suit <= 4; ++suit)
        for (int rank = 1; rank <= (suit == 4 ? 7 : 9); ++rank)
            names.push_back(std::to_string(suit * 10 + rank));
    names.push_back("back");
    std::set<std::string> faces;
    for (const auto& name : names) {
        const auto sprite = SpriteOf(*bundle, "UI/tiles/" + name);
        ASSERT_TRUE(sprite) << name;
        const engine::Rect r = sprite->GetRect();
        EXPECT_EQ(r.width, 64.0f) << name;
        EXPECT_EQ(r.height, 88.0f) << name;
        // The face's pixels (rows of the lower-left rect, as the texture stores them top row first).
        const auto& texture = *sprite->GetTexture();
        // The rect's y counts up from the bottom edge while rows are stored from the top, so it
        // has to be flipped. In a texture 256 high, a face at y = 0 starts at row 256 - (0 + 88) =
        // 168.
        const int top = texture.Height() - static_cast<int>(r.y + r.height);
        std::string pixels;
        for (int y = top; y < top + 88; ++y) {
            // Four bytes a pixel: each row adds 256 bytes, and the 88 rows make a key of 22528
            // bytes.
            const auto row = texture.Pixels().subspan(
                (static_cast<std::size_t>(y) * texture.Width() + static_cast<std::size_t>(r.x)) * 4, 64 * 4);
            pixels.append(row.begin(), row.end());
        }
        // insert reports false when the same bytes are already in the set, so a single differing
        // pixel is enough to tell two faces apart.
        EXPECT_TRUE(faces.insert(pixels).second) << name << " looks like another face";
    }
    EXPECT_EQ(SpriteOf(*bundle, "UI/tiles/none"), nullptr);
}

TEST_F(DemoArt, UiSpritesAreNineSliced)
{
    const std::vector<std::tuple<const char*, const char*, float>> cases = {
        {"ui/buttons", "UI/buttons/normal", 16},
        {"ui/buttons", "UI/buttons/pressed", 16},
        {"ui/panels", "UI/panels/panel", 20},
        {"ui/panels", "UI/panels/plate", 14},
        {"ui/felt", "UI/felt", 6}};
    for (const auto& [file, name, border] : cases) {
        auto bundle = Open(file);
        const auto sprite = SpriteOf(*bundle, name);
        ASSERT_TRUE(sprite) << name;
        EXPECT_EQ(sprite->Border(), (engine::SpriteBorder{border, border, border, border})) << name;
    }
}

TEST_F(DemoArt, PackagingTwiceGivesTheSameBytes)
{
    for (const char* file :
         {"StreamingAssets/res/ui/tiles", "StreamingAssets/res/ui/buttons", "StreamingAssets/res/ui/panels",
          "StreamingAssets/res/ui/felt", "Resources/Sounds/click.wav", "Resources/Sounds/lobby.wav"}) {
        const std::string a = Bytes(s_dir / "a" / file);
        EXPECT_FALSE(a.empty()) << file;
        EXPECT_EQ(a, Bytes(s_dir / "b" / file)) << file;
    }
}

} // namespace
} // namespace tilehost::app::testing
