// The script surface: ZipLuaCallback and UnzipLuaCallback driven from Lua.
#include "ZipTestSupport.h"
#include "host/resources/zip/bind_zip.h"
#include "lua/LuaFixture.h"

#include <gmock/gmock.h>

using namespace zipt;
using ::testing::HasSubstr;

namespace {

// Drives the zip binding from Lua scripts and checks the results from C++. SetUp binds the module,
// writes a small folder tree and stores its path in the Lua global `root`. Each test then runs one
// script that leaves its results in globals, which the C++ side reads back with Global and Eval. A
// script has to assign results without `local`, or the checks after it can't reach them.
class ZipLuaTest : public tilehost::lua::LuaFixture {
  protected:
    void SetUp() override
    {
        Bind(BindZip);
        WriteFile(dir / "F/a.txt", "alpha");
        WriteFile(dir / "F/S/b.txt", "beta");
        // The long brackets keep Lua from treating characters of the path as escapes.
        Run("root = [[" + dir.Path().string() + "]]");
    }
    TempDir dir;
};

} // namespace

TEST_F(ZipLuaTest, ScriptCallbacksFilterAndObserveBothWays)
{
    Run(R"(
        local Z = Host.ZipUtility
        local zcb = Z.ZipLuaCallback()
        posted, zipFinished = {}, {}
        zcb.OnPreZipCB = function(e) return e.Name ~= "F/S/" end
        zcb.OnPostZipCB = function(e) posted[#posted + 1] = e.Name end
        zcb.OnFinishedCB = function(ok) zipFinished[#zipFinished + 1] = ok end
        zipped = Z.ZipByLua({root .. "/F"}, root .. "/f.zip", "pw", zcb)

        local ucb = Z.UnzipLuaCallback()
        seen, unzipFinished = {}, {}
        ucb.OnPreUnzipCB = function(e)
            seen[#seen + 1] = string.format("%s %d %s", e.Name, e.Size, tostring(e.IsDirectory))
            return true
        end
        ucb.OnFinishedCB = function(ok) unzipFinished[#unzipFinished + 1] = ok end
        fromPath = Z.UnzipFileByLua(root .. "/f.zip", root .. "/P", "pw", ucb)
        seenText = table.concat(seen, ",")

        local file = io.open(root .. "/f.zip", "rb")
        local bytes = file:read("a")
        file:close()
        fromBytes = Z.UnzipFile(bytes, root .. "/B", "pw", nil)
        -- An error of the reader reaches the script as an error.
        okWrong, wrongMessage = pcall(Z.UnzipFileByLua, bytes, root .. "/W", "nope", ucb)
        noList = Z.ZipByLua(nil, root .. "/g.zip", nil, zcb)
    )");
    EXPECT_TRUE(Global<bool>("zipped"));
    // The veto on F/S/ also keeps F/S/b.txt out, and the folder F/ is posted after the file in it.
    EXPECT_EQ(Eval<std::string>("table.concat(posted, ',')"), "F/a.txt,F/");
    // Unpacking meets the folder before its file. Size is the unpacked length, 5 for "alpha",
    // although the archive has a password.
    EXPECT_EQ(Global<std::string>("seenText"), "F/ 0 true,F/a.txt 5 false");
    EXPECT_TRUE(Global<bool>("fromPath"));
    EXPECT_TRUE(Global<bool>("fromBytes"));
    EXPECT_EQ(ReadFile(dir / "B/F/a.txt"), "alpha");
    EXPECT_FALSE(Global<bool>("okWrong"));
    EXPECT_THAT(Global<std::string>("wrongMessage"), HasSubstr("password"));
    EXPECT_FALSE(Global<bool>("noList"));
    // The true comes from the first ZipByLua, the false from the call with a nil list, so a
    // refused call still finishes exactly once.
    EXPECT_EQ(Eval<std::string>("tostring(zipFinished[1]) .. tostring(zipFinished[2]) .. #zipFinished"),
              "truefalse2");
    // Only the two calls given `ucb` count: the good one, then the one with the wrong password,
    // which reports false as well as raising an error.
    EXPECT_EQ(Eval<std::string>("tostring(unzipFinished[1]) .. tostring(unzipFinished[2]) .. #unzipFinished"),
              "truefalse2");
}

TEST_F(ZipLuaTest, ScriptErrorInsideACallbackReachesTheScript)
{
    Run(R"(
        local Z = Host.ZipUtility
        local cb = Z.ZipLuaCallback()
        cb.OnPostZipCB = function(e) error("stop at " .. e.Name) end
        ok, message = pcall(Z.Zip, {root .. "/F/a.txt"}, root .. "/f.zip", "", cb)
    )");
    EXPECT_FALSE(Global<bool>("ok"));
    // A file listed by itself is named with a leading slash, so the callback sees "/a.txt".
    EXPECT_THAT(Global<std::string>("message"), HasSubstr("stop at /a.txt"));
    EXPECT_FALSE(fs::exists(dir / "f.zip")); // the half-made archive is released
}

TEST_F(ZipLuaTest, ScriptsSetTheUnzipLimits)
{
    Run(R"(
        local Z = Host.ZipUtility
        defaults = string.format("%d %d", Z.s_maxUnzipBytes, Z.s_maxUnzipEntries)
        Z.Zip({root .. "/F"}, root .. "/f.zip", nil, nil)
        Z.s_maxUnzipEntries = 2
        local ucb = Z.UnzipLuaCallback()
        ucb.OnFinishedCB = function(ok) finished = ok end
        refused = Z.UnzipFileByLua(root .. "/f.zip", root .. "/O", nil, ucb)
        Z.s_maxUnzipEntries = 20000
    )");
    // The byte limit is 1024 * 1024 * 1024.
    EXPECT_EQ(Global<std::string>("defaults"), "1073741824 20000");
    // The archive holds four entries, F/, F/a.txt, F/S/ and F/S/b.txt, which is over the limit of
    // 2 the script has set.
    EXPECT_FALSE(Global<bool>("refused"));
    EXPECT_FALSE(Global<bool>("finished"));
    // F/a.txt is the second entry and would fit the limit by itself, so its absence shows that a
    // refused archive leaves no partial output.
    EXPECT_FALSE(fs::exists(dir / "O/F/a.txt"));
}
