// Unpacking: callbacks, the three input forms, passwords, and archives that try to escape.
#include "ZipTestSupport.h"

#include <gmock/gmock.h>

#include <sstream>

using namespace zipt;
using ::testing::ElementsAre;
using tilehost::engine::LogType;

namespace {

// Cases build in.zip with ZipTree, or with MakeArchive when they need entries that the project's
// own writer would not produce, then unpack it and check the return value, the recorded callbacks,
// the log and the files on disk. The fixture does not create the output folder O. dir has to stay
// the first member because archive and out are initialised from it.
struct UnzipFixture : ::testing::Test {
    TempDir dir;
    std::string archive = dir / "in.zip";
    std::string out = dir / "O";

    // Writes `archive` with Python: `body` runs with `z` an open ZipFile and ZipInfo imported.
    void MakeArchive(const std::string& body)
    {
        // The body continues the with block, so its lines need four spaces of indent. A line
        // without indent ends the block and closes the archive, which the size-claim case uses to
        // patch the finished file. Mode 'w' replaces an earlier in.zip, so one test can call this
        // repeatedly.
        CommandResult r = Python(dir, "import zipfile\nfrom zipfile import ZipInfo\n"
                                      "with zipfile.ZipFile('" +
                                          archive + "', 'w') as z:\n" + body);
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_EQ(r.status, 0) << r.output;
    }
    // Gives three files on two levels, of 5, 4 and 5000 bytes. An empty password leaves the
    // entries unencrypted.
    void ZipTree(const std::string& password)
    {
        WriteFile(dir / "F/a.txt", "alpha");
        WriteFile(dir / "F/S/b.txt", "beta");
        WriteFile(dir / "F/c.bin", RandomBytes(5000, 1));
        std::vector<std::string> list{dir / "F"};
        ASSERT_TRUE(ZipUtility::Zip(&list, archive, password, nullptr));
    }
};

// A stream that cannot seek, so the archive has to be taken in whole; it says when it is closed.
struct OneWayStream : std::istream {
    // Failing both seek functions makes tellg and seekg report failure while reading forward still
    // works, so a reader can find out that it must buffer the stream.
    struct Buffer : std::stringbuf {
        using std::stringbuf::stringbuf;
        pos_type seekoff(off_type, std::ios::seekdir, std::ios::openmode) override { return pos_type(-1); }
        pos_type seekpos(pos_type, std::ios::openmode) override { return pos_type(-1); }
    };
    OneWayStream(const std::string& bytes, bool& closed)
        : std::istream(&m_buffer), m_buffer(bytes), m_closed(closed)
    {
    }
    // The caller has given the stream away by unique_ptr, so this flag is how it learns of the
    // destruction. The referenced bool must outlive the stream.
    ~OneWayStream() override { m_closed = true; }
    Buffer m_buffer;
    bool& m_closed;
};

} // namespace

TEST_F(UnzipFixture, CallbacksSeeEveryEntryAndPostOnlyForExtractedFiles)
{
    ZipTree("");
    RecordingUnzip callback;
    // A vetoed entry still gets its pre event, but no post event and no file.
    callback.veto = {"F/a.txt"};
    ASSERT_TRUE(ZipUtility::UnzipFile(archive, out, "", &callback));
    // A folder's own files come before its subfolders, so c.bin precedes S/. The folder entries F/
    // and F/S/ get a pre event only.
    EXPECT_THAT(callback.events, ElementsAre("pre F/", "pre F/a.txt", "pre F/c.bin", "post F/c.bin",
                                             "pre F/S/", "pre F/S/b.txt", "post F/S/b.txt"));
    EXPECT_THAT(callback.finished, ElementsAre(true));
    EXPECT_FALSE(fs::exists(dir / "O/F/a.txt"));
    EXPECT_EQ(ReadFile(dir / "O/F/c.bin"), RandomBytes(5000, 1));
    EXPECT_TRUE(callback.seen[0].IsDirectory);
    // Index 2 is c.bin because the vetoed a.txt still takes index 1, after F/ at 0.
    EXPECT_EQ(callback.seen[2].Size, 5000u);
}

TEST_F(UnzipFixture, PathBytesAndStreamFormsAgree)
{
    ZipTree("pw");
    std::vector<std::uint8_t> bytes = ReadBytes(archive);
    bool closed = false;
    std::string text(bytes.begin(), bytes.end());

    EXPECT_TRUE(ZipUtility::UnzipFile(archive, dir / "P", "pw", nullptr));
    EXPECT_TRUE(ZipUtility::UnzipFile(&bytes, dir / "B", "pw", nullptr));
    EXPECT_TRUE(ZipUtility::UnzipFile(std::make_unique<std::ifstream>(archive, std::ios::binary), dir / "S",
                                      "pw", nullptr));
    EXPECT_TRUE(
        ZipUtility::UnzipFile(std::make_unique<OneWayStream>(text, closed), dir / "W", "pw", nullptr));
    // UnzipFile owns the stream it is given and has destroyed it by the time it returns.
    EXPECT_TRUE(closed);
    auto expected = Tree(dir / "P");
    // Without this count, four equally empty trees would pass the comparison below.
    EXPECT_EQ(expected.size(), 3u);
    for (const char* other : {"B", "S", "W"})
        EXPECT_EQ(Tree(dir / other), expected) << other;
}

TEST_F(UnzipFixture, InvalidArgumentsReportFalseOnceAndWriteNothing)
{
    ZipTree("");
    std::vector<std::uint8_t> bytes = ReadBytes(archive);
    // One recorder serves all six calls, so six false values in a row mean that each call reported
    // exactly once.
    RecordingUnzip callback;
    EXPECT_FALSE(ZipUtility::UnzipFile(archive, "", "", &callback));
    EXPECT_FALSE(ZipUtility::UnzipFile(std::string(), out, "", &callback));
    EXPECT_FALSE(ZipUtility::UnzipFile(&bytes, "", "", &callback));
    // The cast selects the byte-vector overload, as a bare nullptr would fit several.
    EXPECT_FALSE(
        ZipUtility::UnzipFile(static_cast<const std::vector<std::uint8_t>*>(nullptr), out, "", &callback));
    EXPECT_FALSE(ZipUtility::UnzipFile(std::unique_ptr<std::istream>(), out, "", &callback));
    EXPECT_FALSE(ZipUtility::UnzipFile(dir / "missing.zip", out, "", &callback));
    EXPECT_THAT(callback.finished, ElementsAre(false, false, false, false, false, false));
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(UnzipFixture, PasswordIsRequiredAndChecked)
{
    ZipTree("secret");
    std::vector<std::uint8_t> bytes = ReadBytes(archive);
    // Memory unpacks into B and the file form into O, so a leftover file would show which form
    // made it.
    for (const char* password : {"", "wrong"}) {
        SCOPED_TRACE(password);
        RecordingUnzip callback;
        // From memory a reader error is raised, after the one OnFinished(false).
        EXPECT_THROW(ZipUtility::UnzipFile(&bytes, dir / "B", password, &callback), ZipError);
        EXPECT_THAT(callback.finished, ElementsAre(false));
        // From a file it is logged and reported.
        LogCapture log;
        RecordingUnzip fromFile;
        EXPECT_FALSE(ZipUtility::UnzipFile(archive, out, password, &fromFile));
        EXPECT_THAT(fromFile.finished, ElementsAre(false));
        EXPECT_TRUE(log.Has(LogType::Error, "[ZipUtility.UnzipFile]: "));
        // For a wrong password only the word "password" is expected, because the message depends
        // on whether that password happens to pass the one-byte header check. The empty one has a
        // fixed message.
        EXPECT_TRUE(log.Has(LogType::Error, *password ? "password" : "password is required"));
        // No half-deciphered file is left behind.
        EXPECT_FALSE(fs::exists(dir / "O/F/a.txt"));
        EXPECT_FALSE(fs::exists(dir / "B/F/a.txt"));
    }
    // The refusals must leave nothing that stops a later run with the right password into the same
    // folder.
    EXPECT_TRUE(ZipUtility::UnzipFile(archive, out, "secret", nullptr));
    EXPECT_EQ(ReadFile(dir / "O/F/a.txt"), "alpha");
}

TEST_F(UnzipFixture, WrongPasswordThatPassesTheOneByteCheckStillSaysPassword)
{
    ZipTree("secret");
    std::vector<std::uint8_t> bytes = ReadBytes(archive);
    // One wrong password in 256 matches the check byte of an entry's header and reads garbage;
    // among 4,000 candidates one is all but certain to.
    int lucky = 0;
    // With 4000 tries at 1 in 256, about 15 or 16 get past the check byte, and the chance that
    // none does is below one in a million.
    for (int i = 0; i < 4000; ++i) {
        try {
            ZipUtility::UnzipFile(&bytes, dir / "B", "wrong" + std::to_string(i), nullptr);
            ADD_FAILURE() << "a wrong password unpacked the archive";
        } catch (const ZipError& e) {
            // This message is the ordinary refusal by the check byte. Any other ZipError means the
            // password got further, and the damage is then noticed in the data itself.
            if (std::string(e.what()).find("wrong password for entry") != std::string::npos) continue;
            ++lucky;
            EXPECT_THAT(e.what(), ::testing::HasSubstr("wrong password or damaged data"));
        }
    }
    // If no candidate had got past the check byte, the loop would have proved nothing about the
    // second message.
    EXPECT_GT(lucky, 0);
    EXPECT_FALSE(fs::exists(dir / "B/F/a.txt")); // garbage is never left behind as a file
}

TEST_F(UnzipFixture, DamagedArchivesAreClearErrors)
{
    ZipTree("");
    std::string good = ReadFile(archive);
    std::string flipped = good;
    // find returns the first occurrence, which is the name in the local header. Adding its 7
    // characters and 100 more lands well inside some 5000 bytes of barely compressible data, and
    // XOR with a non-zero value is sure to change the byte.
    flipped[good.find("F/c.bin") + 7 + 100] ^= 0x55; // inside the deflated data of c.bin
    // The method of c.bin, in its local header and its central directory record, set to one that
    // no reader knows.
    std::string unknownMethod = good;
    // In a local header the name starts at offset 30 and the method at 8, so the method lies 22
    // bytes before the name. In a central record the offsets are 46 and 10, a distance of 36. The
    // signature 46 bytes back tells the two apart; that subtraction cannot go below zero because
    // the entries for F/ and a.txt come before c.bin.
    for (std::size_t at = unknownMethod.find("F/c.bin"); at != std::string::npos;
         at = unknownMethod.find("F/c.bin", at + 1))
        unknownMethod[at - (unknownMethod.compare(at - 46, 4, "PK\x01\x02") == 0 ? 36 : 22)] = 99;
    const std::pair<const char*, std::string> cases[] = {
        {"not a zip", "this is not an archive"},
        {"unknown method", unknownMethod},
        {"truncated", good.substr(0, good.size() / 2)},
        {"corrupted data", flipped},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        RecordingUnzip callback;
        EXPECT_THROW(ZipUtility::UnzipFile(&bytes, out, "", &callback), ZipError);
        EXPECT_THAT(callback.finished, ElementsAre(false));
        // Only the damaged entry is checked, since entries ahead of it may already have been
        // written.
        EXPECT_FALSE(fs::exists(dir / "O/F/c.bin"));
    }
}

TEST_F(UnzipFixture, EntriesThatWouldLeaveTheOutputFolderAreNotWrittenAndFailTheUnzip)
{
    // "deep parent" goes two folders down and three up, ending one level above O. In the link
    // cases create_system 3 means Unix, the high 16 bits of external_attr hold the file mode,
    // 0o120777 marks a symbolic link, and the entry's data is the link's target. Four backslashes
    // in C++ become two in the Python source and one in the name.
    const std::pair<const char*, const char*> cases[] = {
        {"parent", "    z.writestr('../x.txt', 'evil')\n"},
        {"deep parent", "    z.writestr('a/b/../../../x.txt', 'evil')\n"},
        {"backslashes", "    z.writestr('..\\\\x.txt', 'evil')\n"},
        {"drive", "    z.writestr('C:\\\\x.txt', 'evil')\n"},
        {"link out", "    i = ZipInfo('link.txt'); i.create_system = 3; i.external_attr = 0o120777 << 16\n"
                     "    z.writestr(i, '../x.txt')\n"},
        {"absolute link",
         "    i = ZipInfo('link.txt'); i.create_system = 3; i.external_attr = 0o120777 << 16\n"
         "    z.writestr(i, '/etc/passwd')\n"},
    };
    for (const auto& [what, body] : cases) {
        SCOPED_TRACE(what);
        // The hostile entry sits between two harmless ones: first.txt shows that earlier work is
        // kept, last.txt that unpacking stops at the refusal.
        MakeArchive(std::string("    z.writestr('first.txt', 'ok')\n") + body +
                    "    z.writestr('last.txt', 'ok')\n");
        LogCapture log;
        RecordingUnzip callback;
        EXPECT_FALSE(ZipUtility::UnzipFile(archive, out, "", &callback));
        EXPECT_THAT(callback.finished, ElementsAre(false));
        EXPECT_TRUE(log.Has(LogType::Error, "outside the output folder"));
        // This is where the parent forms would land if they were followed, directly beside O.
        EXPECT_FALSE(fs::exists(dir / "x.txt"));
        EXPECT_EQ(ReadFile(dir / "O/first.txt"), "ok"); // what came before stays
        EXPECT_FALSE(fs::exists(dir / "O/last.txt"));
        // A first.txt left from this case would let the next one pass without writing its own.
        fs::remove_all(out);
    }
}

TEST_F(UnzipFixture, NamesThatStayInsideAreWrittenThere)
{
    // Each name tests one rule: a leading slash is dropped, a/../b.txt becomes b.txt, a backslash
    // separates folders, and ../b.txt seen from e/ points to O/b.txt, which is still inside. The
    // last name has 251 + 4 = 255 characters.
    MakeArchive("    z.writestr('/abs.txt', '1')\n"
                "    z.writestr('a/../b.txt', '2')\n"
                "    z.writestr('./c\\\\d.txt', '3')\n"
                "    i = ZipInfo('e/link.txt'); i.create_system = 3; i.external_attr = 0o120777 << 16\n"
                "    z.writestr(i, '../b.txt')\n"
                "    z.writestr('n' * 251 + '.txt', '4')\n");
    ASSERT_TRUE(ZipUtility::UnzipFile(archive, out, "", nullptr));
    EXPECT_EQ(ReadFile(dir / "O/abs.txt"), "1");
    EXPECT_EQ(ReadFile(dir / "O/b.txt"), "2");
    EXPECT_EQ(ReadFile(dir / "O/c/d.txt"), "3");
    EXPECT_EQ(ReadFile(dir / ("O/" + std::string(251, 'n') + ".txt")), "4"); // the longest name allowed
    // Links arrive as plain files holding their target.
    EXPECT_FALSE(fs::is_symlink(dir / "O/e/link.txt"));
    EXPECT_EQ(ReadFile(dir / "O/e/link.txt"), "../b.txt");
}

TEST_F(UnzipFixture, LinkAlreadyInTheOutputFolderIsNotFollowedOutside)
{
    fs::create_directories(dir / "elsewhere");
    fs::create_directories(out);
    // The entry names below contain no "..", so checking the text alone would accept them. The
    // unpacker has to look at what is on disk to see that O/link leads elsewhere.
    fs::create_directory_symlink(dir / "elsewhere", dir / "O/link");
    MakeArchive("    z.writestr('link/x.txt', 'evil')\n");
    EXPECT_FALSE(ZipUtility::UnzipFile(archive, out, "", nullptr));
    // A folder entry takes a different route from a file, so creating a directory through the link
    // is tried as well.
    MakeArchive("    z.writestr('link/sub/', '')\n");
    EXPECT_FALSE(ZipUtility::UnzipFile(archive, out, "", nullptr));
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

TEST_F(UnzipFixture, FileWithoutAListedFolderGetsItsParentsCreated)
{
    MakeArchive("    z.writestr('deep/er/x.txt', 'x')\n");
    // Neither new nor new/O exists, so the output folder itself has to be created along with
    // deep/er.
    ASSERT_TRUE(ZipUtility::UnzipFile(archive, dir / "new/O", "", nullptr));
    EXPECT_EQ(ReadFile(dir / "new/O/deep/er/x.txt"), "x");
}

TEST_F(UnzipFixture, ExistingFileIsReplacedAndAFileInTheWayOfAFolderFails)
{
    MakeArchive("    z.writestr('a.txt', 'new')\n    z.writestr('b/c.txt', 'c')\n");
    // The old content is longer than the new, so overwriting without truncating would leave a
    // visible tail.
    WriteFile(dir / "O/a.txt", "old, longer content");
    // The entry b/c.txt needs b to be a folder. The unzip must fail there and not delete the file
    // in the way.
    WriteFile(dir / "O/b", "a file, not a folder");
    LogCapture log;
    EXPECT_FALSE(ZipUtility::UnzipFile(archive, out, "", nullptr));
    // a.txt comes first in the archive and was already replaced, so a false result does not mean
    // that the folder is unchanged.
    EXPECT_EQ(ReadFile(dir / "O/a.txt"), "new");
    EXPECT_EQ(ReadFile(dir / "O/b"), "a file, not a folder");
    EXPECT_TRUE(log.Has(LogType::Error, "[ZipUtility.UnzipFile]: "));
}

TEST_F(UnzipFixture, SizesTheArchiveClaimsAreCheckedAgainstTheData)
{
    // A deflated entry of 1000 bytes whose headers (local and central) claim another size; the
    // inflater alone would not notice. Never more than the claim is written, and no partial file.
    for (int claim : {4, 5000}) {
        SCOPED_TRACE(claim);
        // x.txt is the first entry, so its local header starts at byte 0 with the uncompressed
        // size at offset 22; in the central record that size is at 24. Both are overwritten as
        // little-endian 32-bit values, so the headers agree with each other and only the 1000 real
        // bytes contradict them, being too many for 4 and too few for 5000.
        MakeArchive("    z.writestr('x.txt', 'a' * 1000, zipfile.ZIP_DEFLATED)\n"
                    "import struct\n"
                    "b = bytearray(open('" +
                    archive +
                    "', 'rb').read())\n"
                    "struct.pack_into('<I', b, 22, " +
                    std::to_string(claim) +
                    ")\n"
                    "struct.pack_into('<I', b, b.find(b'PK\\x01\\x02') + 24, " +
                    std::to_string(claim) +
                    ")\n"
                    "open('" +
                    archive + "', 'wb').write(b)\n");
        std::vector<std::uint8_t> bytes = ReadBytes(archive);
        RecordingUnzip callback;
        EXPECT_THROW(ZipUtility::UnzipFile(&bytes, out, "", &callback), ZipError);
        EXPECT_THAT(callback.finished, ElementsAre(false));
        EXPECT_FALSE(fs::exists(dir / "O/x.txt"));
        // is_empty throws for a path that does not exist, so this also expects the output folder
        // to have been made.
        EXPECT_TRUE(fs::is_empty(out)); // no part file either
    }
}

TEST(UnzipLuaCallback, EmptyFieldsFallBackToTheDefaults)
{
    TempDir dir;
    WriteFile(dir / "F/a.txt", "a");
    WriteFile(dir / "F/b.txt", "b");
    std::vector<std::string> list{dir / "F"};
    ASSERT_TRUE(ZipUtility::Zip(&list, dir / "f.zip", "", nullptr));
    // All three functions are unset here. The default for the pre callback must let entries
    // through, or b.txt would not appear.
    UnzipLuaCallback empty;
    EXPECT_TRUE(ZipUtility::UnzipFileByLua(dir / "f.zip", dir / "A", "", &empty));
    EXPECT_TRUE(fs::exists(dir / "A/F/b.txt"));

    UnzipLuaCallback callback;
    std::vector<std::string> seen;
    std::vector<bool> finished;
    // The veto compares the full entry name, so the folder entry F/ still passes and a.txt alone
    // is skipped.
    callback.OnPreUnzipCB = [&](const ZipEntry& e) { return e.Name != "F/a.txt"; };
    callback.OnPostUnzipCB = [&](const ZipEntry& e) { seen.push_back(e.Name); };
    callback.OnFinishedCB = [&](bool r) { finished.push_back(r); };
    std::vector<std::uint8_t> bytes = ReadBytes(dir / "f.zip");
    EXPECT_TRUE(ZipUtility::UnzipFileByLua(&bytes, dir / "B", "", &callback));
    EXPECT_THAT(seen, ElementsAre("F/b.txt"));
    EXPECT_THAT(finished, ElementsAre(true));
}

// Limits put back after each case.
struct UnzipLimits : UnzipFixture {
    // The limits are static and shared by all unzip calls in the process. Resetting them in the
    // destructor works even when an ASSERT leaves the test early. The values are written out, not
    // saved beforehand, so a changed default has to be changed here too.
    ~UnzipLimits() override
    {
        ZipUtility::s_maxUnzipBytes = std::uint64_t{1} << 30;
        ZipUtility::s_maxUnzipEntries = 20000;
    }
};

TEST_F(UnzipLimits, ArchivesClaimingMoreThanTheLimitsAreRefusedBeforeAnythingIsWritten)
{
    // A few kilobytes that inflate to 8 MiB (a zip bomb in small), and many empty entries.
    const std::string big = "    z.writestr('first.txt', 'x')\n"
                            "    z.writestr('big.bin', bytes(8 * 1024 * 1024), zipfile.ZIP_DEFLATED)\n";
    // range(101) gives f0.txt to f100.txt, one entry more than the limit of 100, with no content
    // at all, so only the entry count can refuse it.
    const std::string many = "    for i in range(101): z.writestr('f%d.txt' % i, '')\n";
    ZipUtility::s_maxUnzipBytes = 1024 * 1024;
    ZipUtility::s_maxUnzipEntries = 100;
    // The two reasons quote different things: 1048576 is the byte limit itself, while 101 is the
    // number of entries found.
    for (const auto& [body, reason] : {std::pair{big, "1048576 bytes"}, std::pair{many, "101 entries"}}) {
        SCOPED_TRACE(reason);
        MakeArchive(body);
        std::vector<std::uint8_t> bytes = ReadBytes(archive);
        // Both forms return false here. The in-memory form throws for reader errors, but a limit
        // refusal is no such error.
        for (int form = 0; form < 2; ++form) {
            fs::remove_all(out);
            RecordingUnzip callback;
            LogCapture log;
            const bool result = form == 0 ? ZipUtility::UnzipFile(archive, out, "", &callback)
                                          : ZipUtility::UnzipFile(&bytes, out, "", &callback);
            EXPECT_FALSE(result);
            EXPECT_THAT(callback.finished, ElementsAre(false));
            // first.txt holds one byte and would fit on its own; its absence shows that the totals
            // are checked before the first write.
            EXPECT_TRUE(fs::is_empty(out));
            EXPECT_TRUE(log.Has(LogType::Error, "[ZipUtility.UnzipFile]: "));
            EXPECT_TRUE(log.Has(LogType::Error, reason));
        }
    }
    // Within the limits the same archive unpacks.
    ZipUtility::s_maxUnzipEntries = 101;
    EXPECT_TRUE(ZipUtility::UnzipFile(archive, out, "", nullptr));
    EXPECT_TRUE(fs::exists(dir / "O/f100.txt"));
}
