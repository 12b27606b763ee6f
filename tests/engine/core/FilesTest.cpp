// Whole-file reads take regular files only, and never wait on what is not one.
#include "engine/core/Files.h"
#include "engine/core/Error.h"

#include <gmock/gmock.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace tilehost::engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tilehost-files-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(FilesTest, ReadsRegularFilesAndRefusesEverythingElseAtOnce)
{
    {
        std::ofstream(dir / "scene.json") << R"({"objects": []})";
    }
    EXPECT_EQ(ReadFileText(dir / "scene.json"), R"({"objects": []})");
    EXPECT_THAT([&] { ReadFileText(dir / "missing.json"); },
                ::testing::ThrowsMessage<Error>(HasSubstr("missing.json")));
    EXPECT_THAT([&] { ReadFileBytes(dir); },
                ::testing::ThrowsMessage<Error>(HasSubstr("not a regular file")));
    EXPECT_THAT([&] { ReadFileText("/dev/zero"); },
                ::testing::ThrowsMessage<Error>(HasSubstr("not a regular file")));

    // A FIFO without a writer: the read must not wait for one. Should it wait, the test opens
    // the writing end itself, so that it fails rather than hangs.
    const fs::path fifo = dir / "scene-fifo.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto read = std::async(std::launch::async, [&] {
        try {
            ReadFileText(fifo);
        } catch (const Error& e) {
            return std::string(e.what());
        }
        return std::string("read");
    });
    if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "reading a FIFO waits for a writer";
        ::close(::open(fifo.c_str(), O_WRONLY));
    }
    EXPECT_THAT(read.get(), HasSubstr("not a regular file"));
}

} // namespace
} // namespace tilehost::engine
