// Archives exchanged with real tools both ways: Info-ZIP's zip and unzip, and Python's zipfile.
#include "ZipTestSupport.h"

using namespace zipt;

namespace {

// The file set covers what tends to differ between zip tools: an empty file, data that hardly
// compresses, data that compresses to almost nothing, nested folders, and a name with a space and
// a UTF-8 letter. Each case writes an archive with one tool, reads it with another and compares
// the contents. T holds five files and top.txt is the sixth.
struct InteropFixture : ::testing::Test {
    TempDir dir;
    void SetUp() override
    {
        WriteFile(dir / "T/text.txt", "some text\n");
        WriteFile(dir / "T/empty.txt", "");
        WriteFile(dir / "T/random.bin", RandomBytes(200000, 7));
        WriteFile(dir / "T/sub/deeper/repeat.txt", std::string(100000, 'r'));
        WriteFile(dir / "T/sub/with space \xc3\xa9.txt", "accent");
        WriteFile(dir / "top.txt", "top");
    }
    // Single quotes keep the shell from splitting a path at spaces, which holds as long as the
    // path has no single quote itself. Quoted("") names the temporary folder.
    std::string Quoted(const std::string& rel) const { return "'" + (dir / rel) + "'"; }
};

} // namespace

TEST_F(InteropFixture, OurArchivesPassInfoZipTests)
{
    std::vector<std::string> list{dir / "T", dir / "top.txt"};
    for (std::string password : {"", "s3cret"}) {
        SCOPED_TRACE(password);
        ASSERT_TRUE(ZipUtility::Zip(&list, dir / "ours.zip", password, nullptr));
        std::string flag = password.empty() ? "" : " -P " + password;
        CommandResult tested = RunCommand("unzip -t" + flag + " " + Quoted("ours.zip"));
        EXPECT_EQ(tested.status, 0) << tested.output;
        EXPECT_NE(tested.output.find("No errors detected"), std::string::npos) << tested.output;
        // Only the encrypted archive gets this check, since unzip does not need -P for plain
        // entries and would pass them with any password.
        if (!password.empty()) {
            CommandResult wrong = RunCommand("unzip -t -P wrong " + Quoted("ours.zip"));
            EXPECT_NE(wrong.status, 0) << wrong.output;
        }
    }
}

TEST_F(InteropFixture, OurArchivesReadBackInPythonByteForByte)
{
    std::vector<std::string> list{dir / "T", dir / "top.txt"};
    for (std::string password : {"", "s3cret"}) {
        SCOPED_TRACE(password);
        // In the script below, b'' or None turns an empty password into None. Folder entries are
        // exempt from the encryption check because they carry no data. The leading slash is
        // stripped from names such as /top.txt because os.path.join would otherwise drop root, and
        // the count of six stops an archive with missing files from passing.
        ASSERT_TRUE(ZipUtility::Zip(&list, dir / "ours.zip", password, nullptr));
        // Every entry decrypts (or not), matches its source file and carries the fixed time.
        CommandResult r =
            Python(dir, "import os, zipfile\n"
                        "root = '" +
                            dir.Path().string() +
                            "'\n"
                            "pwd = b'" +
                            password +
                            "' or None\n"
                            "with zipfile.ZipFile(os.path.join(root, 'ours.zip')) as z:\n"
                            "    files = 0\n"
                            "    for i in z.infolist():\n"
                            "        assert i.date_time == (2017, 12, 1, 0, 0, 0), i\n"
                            "        assert bool(i.flag_bits & 1) == (pwd is not None) or i.is_dir(), i\n"
                            "        if i.is_dir(): continue\n"
                            "        source = os.path.join(root, i.filename.lstrip('/'))\n"
                            "        assert z.read(i, pwd) == open(source, 'rb').read(), i\n"
                            "        files += 1\n"
                            "    assert files == 6, files\n"
                            "    if pwd:\n"
                            "        try: z.read('/top.txt')\n"
                            "        except RuntimeError: pass\n"
                            "        else: raise SystemExit('read without password')\n"
                            "print('ok')\n");
        // A failed assert in the script ends Python with a non-zero status, and the output then
        // names the entry.
        EXPECT_EQ(r.status, 0) << r.output;
    }
}

TEST_F(InteropFixture, InfoZipArchivesUnpackByteForByte)
{
    auto expected = Tree(dir / "T");
    for (std::string password : {"", "pa55"}) {
        SCOPED_TRACE(password);
        std::string flag = password.empty() ? "" : " -P " + password;
        // Changing folder first makes the stored names start with T/, which is why the result is
        // looked for in O/T. With && zip does not run if the cd fails.
        CommandResult made = RunCommand("cd " + Quoted("") + " && zip -q -r" + flag + " info.zip T");
        ASSERT_EQ(made.status, 0) << made.output;
        // Without this, files left by the plain pass could satisfy the comparison in the encrypted
        // pass.
        fs::remove_all(dir / "O");
        RecordingUnzip callback;
        ASSERT_TRUE(ZipUtility::UnzipFile(dir / "info.zip", dir / "O", password, &callback));
        EXPECT_EQ(Tree(dir / "O/T"), expected);
        EXPECT_EQ(callback.finished, std::vector<bool>{true});
        // zip adds to an archive that already exists, so the second pass needs the name free to
        // get an archive made wholly with its own password.
        fs::remove(dir / "info.zip");
    }
}

TEST_F(InteropFixture, PythonArchivesWithoutFolderEntriesUnpackByteForByte)
{
    // Python lists no folders: every parent has to be made on the way.
    CommandResult made = Python(
        dir, "import os, zipfile\n"
             "root = '" +
                 dir.Path().string() +
                 "'\n"
                 "with zipfile.ZipFile(os.path.join(root, 'py.zip'), 'w') as z:\n"
                 "    for folder, _, names in os.walk(os.path.join(root, 'T')):\n"
                 "        for n in sorted(names):\n"
                 "            path = os.path.join(folder, n)\n"
                 "            method = zipfile.ZIP_STORED if n.endswith('.bin') else zipfile.ZIP_DEFLATED\n"
                 "            z.write(path, os.path.relpath(path, root), method)\n");
    // The script stores .bin files and deflates the others, so one archive exercises both methods.
    ASSERT_EQ(made.status, 0) << made.output;
    std::vector<std::uint8_t> bytes = ReadBytes(dir / "py.zip");
    // This goes through the in-memory form, while the Info-ZIP case above uses the path form.
    ASSERT_TRUE(ZipUtility::UnzipFile(&bytes, dir / "O", "", nullptr));
    EXPECT_EQ(Tree(dir / "O/T"), Tree(dir / "T"));
}
