/*
 * Feeds one disk file to libzip through a callback that answers its commands one at a time. Create
 * allocates the state and hands it to libzip, which opens, reads and closes the file when it
 * writes the archive and finally sends the free command that deletes the state. Failures are
 * stored in the state's error, and libzip fetches them with a command of their own.
 */
#include "host/resources/zip/ZipFileSource.h"

#include "host/resources/zip/ZipError.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace tilehost::host {

namespace {

// Size, time and mode are those given to Create and are not looked up again; `file` is set only
// between open and close.
struct FileSourceState {
    std::filesystem::path path;
    std::uint64_t size = 0;
    std::time_t mtime = 0;
    std::uint32_t mode = 0;
    std::FILE* file = nullptr;
    std::uint64_t done = 0;
    zip_error_t error{};
};

zip_int64_t Fail(FileSourceState& s, int zipError, int systemError)
{
    zip_error_set(&s.error, zipError, systemError);
    return -1;
}

zip_int64_t Read(FileSourceState& s, void* data, zip_uint64_t len)
{
    std::size_t n = std::fread(data, 1, static_cast<std::size_t>(len), s.file);
    if (n < len && std::ferror(s.file)) return Fail(s, ZIP_ER_READ, errno);
    s.done += n;
    // The entry's size was fixed when it was added; a file that grew or shrank since is an error,
    // not a silently different entry.
    if (s.done > s.size || (n == 0 && len > 0 && s.done != s.size)) return Fail(s, ZIP_ER_READ, EIO);
    return static_cast<zip_int64_t>(n);
}

zip_int64_t Callback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto& s = *static_cast<FileSourceState*>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        s.file = std::fopen(s.path.c_str(), "rb");
        if (!s.file) return Fail(s, ZIP_ER_OPEN, errno);
        s.done = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return Read(s, data, len);
    case ZIP_SOURCE_CLOSE:
        if (s.file) std::fclose(s.file);
        s.file = nullptr;
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &s.error);
        if (!st) return -1;
        zip_stat_init(st);
        st->mtime = s.mtime;
        st->size = s.size;
        // Describes the bytes handed over, which are plain file data; the archive entry's own
        // compression is set separately. Only fields flagged in `valid` count for libzip.
        st->comp_method = ZIP_CM_STORE;
        st->encryption_method = ZIP_EM_NONE;
        st->valid |= ZIP_STAT_MTIME | ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        auto* attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, len, &s.error);
        if (!attributes) return -1;
        attributes->valid |= ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
        attributes->host_system = ZIP_OPSYS_UNIX;
        // The Unix mode goes in the upper 16 bits: octal 100644 is 0x81A4 and becomes 0x81A40000.
        attributes->external_file_attributes = s.mode << 16;
        return sizeof(zip_file_attributes_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s.error, data, len);
    case ZIP_SOURCE_FREE:
        if (s.file) std::fclose(s.file);
        zip_error_fini(&s.error);
        // The state must come from new, and nothing may touch it after this command.
        delete &s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default:
        return Fail(s, ZIP_ER_OPNOTSUPP, 0);
    }
}

} // namespace

zip_source_t* ZipFileSource::Create(const std::filesystem::path& path, std::uint64_t size, std::time_t mtime,
                                    std::uint32_t mode)
{
    auto* state = new FileSourceState{path, size, mtime, mode};
    zip_error_init(&state->error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(Callback, state, &error);
    // No source exists to send the free command, so the state is released by hand.
    if (!source) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        zip_error_fini(&state->error);
        delete state;
        throw ZipError("cannot create a source for " + path.string() + ": " + text);
    }
    zip_error_fini(&error);
    return source;
}

} // namespace tilehost::host
