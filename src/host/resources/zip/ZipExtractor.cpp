/*
 * Extract turns an entry name into a relative path, builds its folders under the root and streams
 * the data through ReadEntry into a PartFile, which replaces the target only on Commit. Trouble
 * with a single entry or with the disk is logged and returned as Failed, while a ZipError passes
 * on to the caller. The count in m_written runs on from call to call. Entry names, stored links
 * and links already on disk are checked before the part file is opened.
 */
#include "host/resources/zip/ZipExtractor.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "host/resources/zip/ZipError.h"
#include "host/resources/zip/ZipTargetPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace tilehost::host {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyBlock = 1024;
constexpr std::size_t kWriteBuffer = 64 * 1024;
constexpr std::size_t kMaxLinkTarget = 4096;

// A link already on disk that leads out of the output folder.
struct LeavesOutput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads errno, so it has to be called straight after the system call that failed.
std::system_error WriteError(const std::string& what, const fs::path& path)
{
    return std::system_error(errno, std::generic_category(), what + " " + path.string());
}

// The file being extracted, written beside its target and renamed over it only when complete, so
// that a failed entry never leaves a half-written file or destroys the one that was there.
class PartFile {
  public:
    explicit PartFile(fs::path target) : m_target(std::move(target))
    {
        for (int attempt = 0; m_fd < 0; ++attempt) {
            // A short name of its own, so that a target name of the longest length still fits.
            m_part = m_target.parent_path() /
                     (".unzip-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".part");
            // O_EXCL refuses a name that is already taken, and the next attempt number is tried
            // instead; the last one tried is 101.
            m_fd = ::open(m_part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && (errno != EEXIST || attempt > 100)) throw WriteError("cannot create", m_part);
        }
        m_buffer.reserve(kWriteBuffer);
    }
    ~PartFile()
    {
        if (m_fd >= 0) ::close(m_fd);
        // Without a Commit the part file goes and the target stays as it was, whichever way
        // Extract was left.
        if (!m_committed) ::unlink(m_part.c_str());
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    void Write(const char* data, std::size_t size)
    {
        // Empties the buffer only when the next block would not fit: 64 blocks of 1024 bytes fill
        // its 65536, and the 65th drains it first.
        if (m_buffer.size() + size > kWriteBuffer) Drain();
        m_buffer.insert(m_buffer.end(), data, data + size);
    }

    void Commit()
    {
        Drain();
        int fd = m_fd;
        // Given up before close, so that the destructor does not close the same descriptor again
        // if this throws. The result of close matters because a delayed write error may show up
        // only there.
        m_fd = -1;
        if (::close(fd) != 0) throw WriteError("cannot write", m_target);
        // Both names are in one folder, so the rename swaps the file in a single step; a link at
        // the target is replaced, not written through.
        if (::rename(m_part.c_str(), m_target.c_str()) != 0) throw WriteError("cannot replace", m_target);
        m_committed = true;
    }

  private:
    void Drain()
    {
        std::size_t done = 0;
        while (done < m_buffer.size()) {
            // write may take only part of the data or be interrupted by a signal, so the loop goes
            // on from `done`.
            ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw WriteError("cannot write", m_target);
            done += static_cast<std::size_t>(n);
        }
        m_buffer.clear();
    }

    fs::path m_target;
    fs::path m_part;
    int m_fd = -1;
    bool m_committed = false;
    std::vector<char> m_buffer;
};

// An encrypted entry that reads wrong: the traditional password check is one byte, so a wrong
// password passes it once in 256 times and then reads as garbage.
std::string MaybeWrongPassword(bool encrypted)
{
    return encrypted ? " (wrong password or damaged data)" : "";
}

[[noreturn]] void ReadFailed(const ZipEntry& entry, zip_error_t* error, bool encrypted)
{
    int code = zip_error_code_zip(error);
    std::string name = "'" + entry.Name + "'";
    // Codes that name the password as the cause come first; a checksum or decompression error in
    // an encrypted entry can only hint at it.
    if (code == ZIP_ER_NOPASSWD) throw ZipError("entry " + name + " is encrypted: a password is required");
    if (code == ZIP_ER_WRONGPASSWD) throw ZipError("wrong password for entry " + name);
    std::string text = zip_error_strerror(error);
    if (encrypted && (code == ZIP_ER_CRC || code == ZIP_ER_COMPRESSED_DATA || code == ZIP_ER_ZLIB))
        throw ZipError("cannot read entry " + name + MaybeWrongPassword(encrypted) + ": " + text);
    throw ZipError("cannot read entry " + name + ": " + text);
}

void Outside(const ZipEntry& entry)
{
    engine::LogError("[ZipUtility.UnzipFile]: entry '" + entry.Name +
                     "' would be written outside the output folder; not extracted");
}

} // namespace

// The archive is borrowed: it is not closed here and has to stay open while Extract is in use.
ZipExtractor::ZipExtractor(zip_t* archive, fs::path root, std::uint64_t byteBudget)
    : m_archive(archive), m_root(std::move(root)), m_budget(byteBudget)
{
}

ZipExtractor::Result ZipExtractor::Extract(zip_uint64_t index, const ZipEntry& entry)
{
    std::optional<fs::path> relative = ZipTargetPath::Resolve(entry.Name);
    if (!relative) {
        Outside(entry);
        return Result::Failed;
    }
    try {
        if (entry.IsDirectory) {
            MakeFolders(*relative);
            return Result::Folder;
        }
        // A file named "a/.." resolves to the empty path, which is the output folder itself.
        if (relative->empty()) throw std::runtime_error("entry '" + entry.Name + "' names no file");
        fs::path target = MakeFolders(relative->parent_path()) / relative->filename();
        if (IsSymlinkEntry(index)) {
            // Links are written as plain files holding their target, never as links; one that
            // points outside the output folder is refused all the same.
            std::string link;
            ReadEntry(index, entry, [&](const char* data, std::size_t size) {
                if (link.size() + size > kMaxLinkTarget)
                    throw ZipError("link entry '" + entry.Name + "' is too long");
                link.append(data, size);
            });
            if (!ZipTargetPath::LinkStaysInside(entry.Name, link)) {
                Outside(entry);
                return Result::Failed;
            }
            PartFile file(target);
            file.Write(link.data(), link.size());
            file.Commit();
            return Result::File;
        }
        PartFile file(target);
        ReadEntry(index, entry, [&](const char* data, std::size_t size) {
            // Counted before the write, so the block that crosses the limit is not written: with a
            // budget of 2000, the first 1024 bytes pass and the second block makes 2048 and
            // throws. The entry then ends as Failed and its part file is removed.
            m_written += size;
            if (m_budget > 0 && m_written > m_budget)
                throw std::runtime_error("entry '" + entry.Name + "' takes the unzip past its limit of " +
                                         std::to_string(m_budget) + " bytes (ZipUtility.s_maxUnzipBytes)");
            file.Write(data, size);
        });
        file.Commit();
        return Result::File;
    } catch (const ZipError&) {
        throw;
    } catch (const LeavesOutput&) {
        Outside(entry);
        return Result::Failed;
    } catch (const std::exception& e) {
        engine::LogError(std::string("[ZipUtility.UnzipFile]: ") + e.what());
        return Result::Failed;
    }
}

fs::path ZipExtractor::MakeFolders(const fs::path& relative) const
{
    // For "a/b" this checks or creates root/a and then root/a/b; an empty path returns the root.
    // Going step by step lets each link be examined before anything is created beneath it.
    fs::path current = m_root;
    for (const auto& segment : relative) {
        current /= segment;
        fs::file_status status = fs::symlink_status(current);
        if (fs::is_symlink(status)) {
            // Follow a link only to somewhere inside; the check is on the real path.
            current = fs::canonical(current);
            if (!IsInside(current)) throw LeavesOutput(current.string());
            status = fs::status(current);
        }
        if (!fs::exists(status)) {
            fs::create_directory(current);
        } else if (!fs::is_directory(status)) {
            throw std::runtime_error("cannot create folder " + current.string() + ": a file is in the way");
        }
    }
    return current;
}

bool ZipExtractor::IsInside(const fs::path& real) const
{
    return engine::IsWithinFolder(real, m_root);
}

bool ZipExtractor::IsSymlinkEntry(zip_uint64_t index) const
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(m_archive, index, 0, &system, &attributes) != 0) return false;
    // On Unix entries the upper 16 bits hold the file mode: attributes of 0xA1FF0000 give 0xA1FF,
    // octal 120777, whose type bits are S_IFLNK.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

void ZipExtractor::ReadEntry(zip_uint64_t index, const ZipEntry& entry, const Sink& sink) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    zip_stat_index(m_archive, index, 0, &st);
    bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    bool sized = st.valid & ZIP_STAT_SIZE;

    // Refused here rather than by libzip, whose refusal leaks the reader it had begun to build.
    if (encrypted && !zip_encryption_method_supported(st.encryption_method, 0))
        throw ZipError("entry '" + entry.Name + "' uses an unsupported encryption method (" +
                       std::to_string(st.encryption_method) + ")");
    if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
        throw ZipError("entry '" + entry.Name + "' uses an unsupported compression method (" +
                       std::to_string(st.comp_method) + ")");
    zip_file_t* opened = zip_fopen_index(m_archive, index, 0);
    if (!opened) ReadFailed(entry, zip_get_error(m_archive), encrypted);
    // From here on the reader is closed on each way out, also when the sink throws.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(opened, zip_fclose);

    char block[kCopyBlock];
    zip_uint64_t total = 0;
    for (;;) {
        zip_int64_t n = zip_fread(file.get(), block, sizeof block);
        if (n < 0) ReadFailed(entry, zip_file_get_error(file.get()), encrypted);
        if (n == 0) break;
        // With a claimed size of 1500, blocks of 1024 and 476 bytes bring the total to 1500; one
        // byte more makes 1501 and throws before the sink sees that block.
        total += static_cast<zip_uint64_t>(n);
        // Never write more than the archive says the entry holds.
        if (sized && total > st.size)
            throw ZipError("entry '" + entry.Name + "' holds more data than the " + std::to_string(st.size) +
                           " bytes the archive claims" + MaybeWrongPassword(encrypted));
        sink(block, static_cast<std::size_t>(n));
    }
    // Data that ends early shows only here, after the sink has had all of it; the throw keeps the
    // caller from committing the file.
    if (sized && total != st.size)
        throw ZipError("entry '" + entry.Name + "' holds " + std::to_string(total) +
                       " bytes, the archive claims " + std::to_string(st.size) +
                       MaybeWrongPassword(encrypted));
}

} // namespace tilehost::host
