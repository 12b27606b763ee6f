/*
 * Gives libzip an archive to read from a C++ stream. Create measures the stream by seeking to its
 * end: one that can seek is kept in a state object and read on demand through Callback, while any
 * other is copied whole into memory by FromMemory. In both cases libzip owns the data once a
 * source is returned, and a refusal frees it and throws ZipError.
 */
#include "host/resources/zip/ZipStreamSource.h"

#include "host/resources/zip/ZipError.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace tilehost::host {

namespace {

struct StreamSourceState {
    std::unique_ptr<std::istream> stream;
    zip_uint64_t size = 0;
    zip_uint64_t offset = 0;
    zip_error_t error{};
};

zip_int64_t Read(StreamSourceState& s, void* data, zip_uint64_t len)
{
    // Cannot wrap below zero, since the offset only moves by bytes read or to a position libzip
    // has checked against the size.
    zip_uint64_t left = s.size - s.offset;
    if (len > left) len = left;
    if (len == 0) return 0;
    // An earlier read that hit the end or failed leaves flags that would make the next read fail.
    // The seek comes before each read because the position is tracked in `offset`, not in the
    // stream.
    s.stream->clear();
    s.stream->seekg(static_cast<std::streamoff>(s.offset));
    s.stream->read(static_cast<char*>(data), static_cast<std::streamsize>(len));
    auto n = static_cast<zip_uint64_t>(s.stream->gcount());
    // Bytes were still due here, so reading none is an error and not the end; a shorter read is
    // fine, as libzip asks again.
    if (n == 0) {
        zip_error_set(&s.error, ZIP_ER_READ, 0);
        return -1;
    }
    s.offset += n;
    return static_cast<zip_int64_t>(n);
}

zip_int64_t Callback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto& s = *static_cast<StreamSourceState*>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        // The stream is already open and stays so until the source is freed, so opening again only
        // rewinds.
        s.offset = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return Read(s, data, len);
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &s.error);
        if (!st) return -1;
        zip_stat_init(st);
        st->size = s.size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_SEEK: {
        // Works out the new position from the start, the current offset or the end, and sets the
        // error when it falls outside the data.
        zip_int64_t offset = zip_source_seek_compute_offset(s.offset, s.size, data, len, &s.error);
        if (offset < 0) return -1;
        s.offset = static_cast<zip_uint64_t>(offset);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(s.offset);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s.error, data, len);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&s.error);
        delete &s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&s.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

[[noreturn]] void Refused(zip_error_t& error)
{
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ZipError("cannot read the archive stream: " + text);
}

zip_source_t* FromMemory(std::istream& stream)
{
    std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad()) throw ZipError("cannot read the archive stream");
    // libzip frees the copy with free() when it frees the source.
    void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
    if (!copy) throw ZipError("out of memory reading the archive stream");
    std::memcpy(copy, bytes.data(), bytes.size());
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(copy, bytes.size(), 1, &error);
    if (!source) {
        // Ownership passes to libzip only on success, so a refused copy is still ours to free.
        std::free(copy);
        Refused(error);
    }
    zip_error_fini(&error);
    return source;
}

} // namespace

zip_source_t* ZipStreamSource::Create(std::unique_ptr<std::istream> stream)
{
    stream->seekg(0, std::ios::end);
    // A stream that cannot seek gives -1 and takes the memory path.
    std::streamoff end = stream->fail() ? -1 : static_cast<std::streamoff>(stream->tellg());
    if (end < 0) {
        stream->clear();
        return FromMemory(*stream);
    }
    auto* state = new StreamSourceState{std::move(stream), static_cast<zip_uint64_t>(end)};
    zip_error_init(&state->error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(Callback, state, &error);
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
        Refused(error);
    }
    zip_error_fini(&error);
    return source;
}

} // namespace tilehost::host
