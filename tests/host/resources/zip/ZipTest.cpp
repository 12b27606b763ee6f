// Packing: entry names and order, the fixed time and level, filters, callbacks and failures.
#include "ZipTestSupport.h"

#include <gmock/gmock.h>

using namespace zipt;
using ::testing::ElementsAre;
using tilehost::engine::LogType;

namespace {

// Python's view of an archive: one line per entry, "name date method encrypted".
std::vector<std::string> ListArchive(const TempDir& dir, const std::string& zipPath)
{
    // The script is written into `dir`, and the path is pasted into a single-quoted Python string,
    // so it must hold no quote or backslash.
    CommandResult r =
        Python(dir, "import zipfile\n"
                    "with zipfile.ZipFile('" +
                        zipPath +
                        "') as z:\n"
                        "    for i in z.infolist():\n"
                        "        print(i.filename, '%04d-%02d-%02d %02d:%02d:%02d' % i.date_time,\n"
                        "              i.compress_type, i.flag_bits & 1)\n");
    // An ASSERT can't be used here because it needs a function returning void. After a failure the
    // lines of the error output are still returned.
    EXPECT_EQ(r.status, 0) << r.output;
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only text ended by a newline counts as a line. For "a\nb\n" the ends are 1 and 3, giving "a"
    // and "b"; empty output gives an empty list.
    for (std::size_t end; (end = r.output.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(r.output.substr(start, end - start));
    return lines;
}

// Gives each test a fresh tree and an output path beside it. Folder F holds two files to pack,
// a.txt and S/b.txt, and two that packing leaves out, so a plain zip of F has four entries: F/,
// F/a.txt, F/S/ and F/S/b.txt. Several tests rely on that count of four.
struct ZipFixture : ::testing::Test {
    TempDir dir;
    // Must stay declared after `dir`, since members are initialized in order of declaration and
    // this one uses the folder's path.
    std::string out = dir / "out.zip";
    void SetUp() override
    {
        WriteFile(dir / "F/a.txt", "alpha");
        WriteFile(dir / "F/a.txt.meta", "meta");
        WriteFile(dir / "F/.DS_Store", "finder");
        WriteFile(dir / "F/S/b.txt", "beta");
        WriteFile(dir / "top.txt", "top");
    }
};

} // namespace

TEST_F(ZipFixture, FolderGivesFilesBeforeSubfoldersWithFixedTimeAndDeflateAndLeavesMetaOut)
{
    // Has to exist before Zip runs, as it records only the messages written during its lifetime.
    LogCapture log;
    RecordingZip callback;
    std::vector<std::string> list{dir / "F", dir / "top.txt"};
    ASSERT_TRUE(ZipUtility::Zip(&list, out, "", &callback));

    // Method 8 is deflate and 0 is stored, which the folder entries use. The last column is the
    // encryption bit, 0 because the password is empty. Names below F start with the folder's own
    // name, while a file from the list gets only a slash.
    EXPECT_THAT(ListArchive(dir, out),
                ElementsAre("F/ 2017-12-01 00:00:00 0 0", "F/a.txt 2017-12-01 00:00:00 8 0",
                            "F/S/ 2017-12-01 00:00:00 0 0", "F/S/b.txt 2017-12-01 00:00:00 8 0",
                            "/top.txt 2017-12-01 00:00:00 8 0"));
    // A folder is reported after everything below it; OnFinished once, at the end.
    EXPECT_THAT(callback.events,
                ElementsAre("pre F/", "pre F/a.txt", "post F/a.txt", "pre F/S/", "pre F/S/b.txt",
                            "post F/S/b.txt", "post F/S/", "post F/", "pre /top.txt", "post /top.txt"));
    EXPECT_THAT(callback.finished, ElementsAre(true));
    // Skipped files are still named in the log.
    EXPECT_TRUE(log.Has(LogType::Log, dir / "F/a.txt.meta"));
}

TEST_F(ZipFixture, SingleFileIsStoredUnderASlashAndUnpacksBesideTheOutput)
{
    std::vector<std::string> list{dir / "top.txt"};
    ASSERT_TRUE(ZipUtility::Zip(&list, out, "", nullptr));
    EXPECT_THAT(ListArchive(dir, out), ElementsAre("/top.txt 2017-12-01 00:00:00 8 0"));

    RecordingUnzip callback;
    ASSERT_TRUE(ZipUtility::UnzipFile(out, dir / "O", "", &callback));
    EXPECT_EQ(ReadFile(dir / "O/top.txt"), "top");
    // Stops the test here on a mismatch, because the next lines index the first element.
    ASSERT_EQ(callback.seen.size(), 1u);
    // The fixed time survives the round trip through the archive's time fields.
    EXPECT_EQ(callback.seen[0].ModificationTime, ZipUtility::EntryTime());
    EXPECT_EQ(callback.seen[0].Size, 3u);
    EXPECT_THAT(callback.finished, ElementsAre(true));
}

TEST_F(ZipFixture, VetoedFolderLeavesItAndEverythingBelowOut)
{
    RecordingZip callback;
    // The set matches whole entry names, so F/S/b.txt is not vetoed itself. It is missing from the
    // archive because packing doesn't go into a refused folder.
    callback.veto = {"F/S/"};
    std::vector<std::string> list{dir / "F"};
    ASSERT_TRUE(ZipUtility::Zip(&list, out, "", &callback));
    EXPECT_THAT(ListArchive(dir, out),
                ElementsAre("F/ 2017-12-01 00:00:00 0 0", "F/a.txt 2017-12-01 00:00:00 8 0"));

    // The second zip overwrites `out` and reuses the callback, so `finished` collects one true
    // from each run.
    callback.veto = {"F/"};
    ASSERT_TRUE(ZipUtility::Zip(&list, out, "", &callback));
    EXPECT_TRUE(ListArchive(dir, out).empty()); // still a valid, empty archive
    EXPECT_THAT(callback.finished, ElementsAre(true, true));
}

TEST_F(ZipFixture, FailuresReportFalseOnceAndLeaveNoArchive)
{
    struct Case {
        const char* what;
        std::vector<std::string> list;
        std::string output;
    };
    std::vector<std::string> present{dir / "top.txt"};
    // The missing file comes second, so that case fails after a good first item. Inside a folder
    // .meta and .DS_Store files are merely skipped; named directly in the list they fail the whole
    // zip.
    const Case cases[] = {
        {"missing file", {dir / "top.txt", dir / "missing.txt"}, out},
        {"top-level .meta", {dir / "F/a.txt.meta"}, out},
        {"top-level .DS_Store", {dir / "F/.DS_Store"}, out},
        {"empty output path", present, ""},
        {"output folder missing", present, dir / "no/such/out.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder for each case, so that exactly one false means exactly one report for
        // that call.
        RecordingZip callback;
        EXPECT_FALSE(ZipUtility::Zip(&c.list, c.output, "", &callback));
        EXPECT_THAT(callback.finished, ElementsAre(false));
        EXPECT_FALSE(fs::exists(out));
    }
    RecordingZip callback;
    // A null list is an ordinary failure: it returns false and still reaches OnFinished.
    EXPECT_FALSE(ZipUtility::Zip(nullptr, out, "", &callback));
    EXPECT_THAT(callback.finished, ElementsAre(false));
}

TEST_F(ZipFixture, FailedZipKeepsTheArchiveThatWasThere)
{
    std::vector<std::string> good{dir / "top.txt"};
    ASSERT_TRUE(ZipUtility::Zip(&good, out, "", nullptr));
    std::string before = ReadFile(out);
    // F comes before the missing file, so the failure strikes when there is already content to
    // pack. The old archive must still stay byte for byte the same.
    std::vector<std::string> bad{dir / "F", dir / "missing.txt"};
    EXPECT_FALSE(ZipUtility::Zip(&bad, out, "", nullptr));
    EXPECT_EQ(ReadFile(out), before);
}

TEST_F(ZipFixture, UnreadableFileInsideAFolderIsLoggedAndLeftOut)
{
    fs::create_symlink(dir / "nowhere", dir / "F/locked.txt"); // unreadable even for root
    LogCapture log;
    std::vector<std::string> list{dir / "F"};
    EXPECT_TRUE(ZipUtility::Zip(&list, out, "", nullptr));
    EXPECT_TRUE(log.Has(LogType::Error, "[ZipUtility.ZipFile]: "));
    // The usual four entries; the unreadable file adds none and doesn't make the zip fail.
    EXPECT_EQ(ListArchive(dir, out).size(), 4u);

    // The same file listed at the top fails the zip.
    std::vector<std::string> top{dir / "F/locked.txt"};
    EXPECT_FALSE(ZipUtility::Zip(&top, out, "", nullptr));
}

TEST_F(ZipFixture, FileOverTwoGigabytesIsAnOverflowError)
{
    // Sparse: no data is written or read, the size alone is refused.
    fs::path big = dir / "big.bin";
    WriteFile(big, "");
    // 2147483648 is 2^31, one byte more than the largest signed 32-bit value, 2147483647, which
    // the logged error has to mention.
    fs::resize_file(big, 2147483648ull);
    LogCapture log;
    std::vector<std::string> list{big.string()};
    EXPECT_FALSE(ZipUtility::Zip(&list, out, "", nullptr));
    EXPECT_TRUE(log.Has(LogType::Error, "[ZipUtility.ZipFile]: "));
    EXPECT_TRUE(log.Has(LogType::Error, "2147483647"));
}

TEST_F(ZipFixture, LinkBackToAnEnclosingFolderFailsInsteadOfRecursingForever)
{
    // F/S/loop leads back to F, so a plain walk would go on through F/S/loop/S/loop without end.
    fs::create_directory_symlink(dir / "F", dir / "F/S/loop");
    LogCapture log;
    std::vector<std::string> list{dir / "F"};
    EXPECT_FALSE(ZipUtility::Zip(&list, out, "", nullptr));
    EXPECT_TRUE(log.Has(LogType::Error, "[ZipUtility.ZipDirectory]: "));
}

TEST_F(ZipFixture, ArchiveWrittenIntoTheFolderBeingZippedDoesNotContainItself)
{
    std::string inside = dir / "F/self.zip";
    std::vector<std::string> list{dir / "F"};
    ASSERT_TRUE(ZipUtility::Zip(&list, inside, "", nullptr));
    // Four entries are those of F alone; a fifth would be F/self.zip, the output itself.
    EXPECT_EQ(ListArchive(dir, inside).size(), 4u);
}

TEST(ZipLuaCallback, EmptyFieldsFallBackToTheDefaults)
{
    TempDir dir;
    WriteFile(dir / "F/a.txt", "a");
    std::vector<std::string> list{dir / "F"};
    // With no field set, the zip runs as if nothing were filtered or observed, and it succeeds.
    ZipLuaCallback empty;
    EXPECT_TRUE(ZipUtility::ZipByLua(&list, dir / "1.zip", "", &empty));

    ZipLuaCallback callback;
    std::vector<std::string> seen;
    std::vector<bool> finished;
    // Accepts folders only, so F/a.txt is refused.
    callback.OnPreZipCB = [&](const ZipEntry& e) { return e.IsDirectory; };
    callback.OnPostZipCB = [&](const ZipEntry& e) { seen.push_back(e.Name); };
    callback.OnFinishedCB = [&](bool r) { finished.push_back(r); };
    EXPECT_TRUE(ZipUtility::ZipByLua(&list, dir / "2.zip", "", &callback));
    // A refused entry gets no post call, which leaves just the folder.
    EXPECT_THAT(seen, ElementsAre("F/"));
    EXPECT_THAT(finished, ElementsAre(true));
}
