/*
 * Reads whole files through POSIX calls and replaces files through a temporary neighbour. Both
 * readers share ReadAll and differ only in the buffer type. IsWithinFolder compares path names
 * alone and never touches the disk, so it resolves neither links nor "..".
 */
#include "engine/core/Files.h"

#include "engine/core/Error.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tilehost::engine {

namespace {

// Only regular files are read: opening a FIFO would wait for a writer forever, and a device
// could be endless. The file is opened without waiting and checked as opened, so that what is
// read is what was checked.
template <class Buffer> Buffer ReadAll(const std::filesystem::path& path)
{
    const auto fail = [&](const std::string& why) -> Error {
        return Error("cannot read \"" + path.string() + "\": " + why);
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw fail(std::strerror(errno));
    // Closes the descriptor on return and on each throw below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw fail(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw fail("not a regular file");
    // The size is settled here: bytes appended later are left out, and an empty file skips the
    // loop and gives an empty buffer.
    Buffer buffer(static_cast<std::size_t>(info.st_size), {});
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = ::read(fd, reinterpret_cast<char*>(buffer.data()) + done, buffer.size() - done);
        // A signal may interrupt a read, and a read may return less than asked; either way the
        // loop goes on from `done`. Ten bytes may arrive as 4 and then 6.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw fail(std::strerror(errno));
        if (got == 0) throw fail("the file shrank while it was read");
        done += static_cast<std::size_t>(got);
    }
    return buffer;
}

} // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path)
{
    return ReadAll<std::vector<std::uint8_t>>(path);
}

std::string ReadFileText(const std::filesystem::path& path)
{
    return ReadAll<std::string>(path);
}

void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    // "a/b.json" is written as "a/b.json.tmp-write", in the same folder, so the rename does not
    // cross filesystems.
    const std::filesystem::path temp = path.string() + ".tmp-write";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw Error("cannot write file '" + path.string() + "'");
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings a late write error, such as a full disk, to light before the rename; the
        // stream's destructor would swallow it.
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            throw Error("cannot write file '" + path.string() + "'");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw Error("cannot replace file '" + path.string() + "': " + ec.message());
    }
}

bool IsWithinFolder(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    auto p = path.begin();
    // "/data/files/a" matches "/data/files" until the folder's names run out, so it is within;
    // "/data" runs out first and is not.
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty() && std::next(f) == folder.end()) break; // "folder/" ends in an empty name
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

} // namespace tilehost::engine
