/*
 * Zip opens the output archive, adds each listed file or folder tree and ends in Finish, which has
 * libzip write the result. One ZipOutput carries the state of a zip through ZipFile and
 * ZipDirectory, and its destructor undoes a zip that never reached `committed`. Adding a file only
 * registers its source: the bytes are read, compressed and encrypted when the archive is closed,
 * so input files must stay unchanged until then. The callback may be null; OnFinished is called
 * only from Zip and Finish, on the way out.
 */
#include "host/resources/zip/ZipUtility.h"

#include "engine/core/Log.h"
#include "host/resources/zip/ZipExtractor.h"
#include "host/resources/zip/ZipFileSource.h"
#include "host/resources/zip/ZipStreamSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tilehost::host {

namespace fs = std::filesystem;

// Owns the open archive until Finish clears the pointer after a successful close.
struct ZipUtility::ZipOutput {
    zip_t* archive = nullptr;
    std::string password;
    std::time_t time = 0;
    fs::path path;
    fs::path realPath;             // never packed into itself
    fs::path created;              // the output file when this zip created it
    std::vector<fs::path> folders; // real paths of the folders being walked, against link loops
    bool committed = false;

    ~ZipOutput()
    {
        // A zip that fails part-way leaves no half-written archive: an old file stays as it was
        // (libzip only replaces it when the archive is complete) and a new one is removed.
        if (archive) zip_discard(archive);
        std::error_code ignored;
        if (!committed && !created.empty()) fs::remove(created, ignored);
    }
};

namespace {

// Tests the end of the whole path, so "a.meta" matches as well as ".meta". It is asked about files
// only; a folder with such a name is still packed.
bool IsNeverPacked(const std::string& path)
{
    return path.ends_with(".meta") || path.ends_with(".DS_Store");
}

template <class Callback> void Report(Callback* callback, bool result)
{
    if (callback) callback->OnFinished(result);
}

std::string FolderName(const fs::path& path)
{
    // Made absolute first so that "." gets a name too: in /home/F it becomes "/home/F/", whose
    // parent path gives F.
    fs::path normal = fs::absolute(path).lexically_normal();
    if (!normal.has_filename()) normal = normal.parent_path(); // "F/" names F
    return normal.filename().string();
}

} // namespace

std::time_t ZipUtility::EntryTime()
{
    static const std::time_t time = [] {
        std::tm fields{};
        std::istringstream text(kEntryTimeText);
        text >> std::get_time(&fields, "%Y-%m-%d %H:%M:%S");
        // A negative value lets mktime work out whether daylight saving applies to this local
        // time; the result is computed once and kept.
        fields.tm_isdst = -1;
        return std::mktime(&fields);
    }();
    return time;
}

bool ZipUtility::Zip(const std::vector<std::string>* _fileOrDirectoryArray,
                     const std::string& _outputPathName, const std::string& _password,
                     ZipCallback* _zipCallback)
{
    if (!_fileOrDirectoryArray || _outputPathName.empty()) {
        Report(_zipCallback, false);
        return false;
    }
    ZipOutput output;
    output.password = _password;
    output.time = EntryTime();
    output.path = _outputPathName;

    std::error_code ec;
    bool existed = fs::exists(output.path, ec);
    // Opened without O_TRUNC, so an old archive keeps its contents while this only proves that the
    // path can be written. It also creates a missing file, which canonical needs below to find the
    // real path.
    int fd = ::open(_outputPathName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        engine::LogError("[ZipUtility.Zip]: cannot create " + _outputPathName + ": " + std::strerror(errno));
        Report(_zipCallback, false);
        return false;
    }
    ::close(fd);
    if (!existed) output.created = output.path;
    output.realPath = fs::canonical(output.path, ec);

    int error = 0;
    // ZIP_TRUNCATE starts from no entries, whatever the file holds; the file itself is not
    // replaced until zip_close.
    output.archive = zip_open(_outputPathName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!output.archive) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        engine::LogError("[ZipUtility.Zip]: cannot create " + _outputPathName + ": " +
                         zip_error_strerror(&details));
        zip_error_fini(&details);
        Report(_zipCallback, false);
        return false;
    }

    for (const std::string& item : *_fileOrDirectoryArray) {
        fs::path path(item);
        fs::file_status status = fs::status(path, ec);
        bool ok = false;
        if (fs::is_directory(status)) {
            ok = ZipDirectory(path, "", output, _zipCallback);
        } else if (fs::exists(status)) {
            // Inside a folder such a file is just passed over, but one listed by name fails the
            // whole zip.
            if (IsNeverPacked(item)) {
                Report(_zipCallback, false);
                return false;
            }
            ok = ZipFile(path, "", output, _zipCallback);
        } else {
            engine::LogError("[ZipUtility.Zip]: no file or folder at '" + item + "'");
        }
        if (!ok) {
            // The callback runs before `output` is destroyed, so a newly created file is still on
            // disk while it does.
            Report(_zipCallback, false);
            return false;
        }
    }
    return Finish(output, _zipCallback);
}

bool ZipUtility::ZipByLua(const std::vector<std::string>* _fileOrDirectoryArray,
                          const std::string& _outputPathName, const std::string& _password,
                          ZipLuaCallback* _zipCallback)
{
    return Zip(_fileOrDirectoryArray, _outputPathName, _password, _zipCallback);
}

bool ZipUtility::Finish(ZipOutput& _zipOutputStream, ZipCallback* _zipCallback)
{
    // Taken before the close, which frees the archive when it succeeds.
    zip_int64_t count = zip_get_num_entries(_zipOutputStream.archive, 0);
    if (zip_close(_zipOutputStream.archive) != 0) {
        // The archive is still open after a failed close; ~ZipOutput discards it.
        engine::LogError("[ZipUtility.Zip]: cannot write " + _zipOutputStream.path.string() + ": " +
                         zip_strerror(_zipOutputStream.archive));
        Report(_zipCallback, false);
        return false;
    }
    // Keeps the destructor from discarding an archive that zip_close has already freed.
    _zipOutputStream.archive = nullptr;
    if (count == 0) {
        // libzip writes no file for an archive without entries; an empty archive is its end record.
        static const char kEmptyArchive[22] = {'P', 'K', 5, 6};
        std::ofstream file(_zipOutputStream.path, std::ios::binary | std::ios::trunc);
        file.write(kEmptyArchive, sizeof kEmptyArchive);
        if (!file.flush()) {
            engine::LogError("[ZipUtility.Zip]: cannot write " + _zipOutputStream.path.string());
            Report(_zipCallback, false);
            return false;
        }
    }
    // Set only after the last write that can fail, so that until then a newly created file is
    // removed.
    _zipOutputStream.committed = true;
    Report(_zipCallback, true);
    return true;
}

bool ZipUtility::ZipFile(const fs::path& _filePathName, const std::string& _parentRelPath,
                         ZipOutput& _zipOutputStream, ZipCallback* _zipCallback)
{
    // A file listed by itself has an empty parent and is named "/a.txt"; one in folder F is named
    // "F/a.txt".
    ZipEntry entry{_parentRelPath + "/" + _filePathName.filename().string(), _zipOutputStream.time, 0, false};
    zip_t* archive = _zipOutputStream.archive;
    try {
        // A filtered entry counts as success, so the zip goes on.
        if (_zipCallback && !_zipCallback->OnPreZip(entry)) return true;
        // Checked now, so that a file that cannot be added is left out; its bytes are read when the
        // archive is written, so that a large tree is never held in memory at once.
        struct stat info {};
        if (::stat(_filePathName.c_str(), &info) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot read " + _filePathName.string());
        if (!S_ISREG(info.st_mode)) throw ZipError(_filePathName.string() + " is not a regular file");
        // The limit itself passes: 2147483647 bytes are accepted, one more is not.
        if (info.st_size > std::numeric_limits<std::int32_t>::max())
            throw std::overflow_error(_filePathName.string() + " is larger than 2147483647 bytes");
        int fd = ::open(_filePathName.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw std::system_error(errno, std::generic_category(), "cannot open " + _filePathName.string());
        ::close(fd);
        entry.Size = static_cast<std::uint64_t>(info.st_size);

        zip_source_t* source = ZipFileSource::Create(_filePathName, entry.Size, _zipOutputStream.time,
                                                     static_cast<std::uint32_t>(info.st_mode));
        zip_int64_t index = zip_file_add(archive, entry.Name.c_str(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            // The archive takes over the source only when the add succeeds.
            zip_source_free(source);
            throw ZipError("cannot add '" + entry.Name + "': " + zip_strerror(archive));
        }
        auto at = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, kCompressionLevel) != 0 ||
            (!_zipOutputStream.password.empty() &&
             zip_file_set_encryption(archive, at, ZIP_EM_TRAD_PKWARE, _zipOutputStream.password.c_str()) !=
                 0)) {
            // The message is copied first, since zip_delete works on the same archive and may
            // change its error. The entry is deleted so that it is not written with only part of
            // its settings, such as without its encryption.
            std::string text = zip_strerror(archive);
            zip_delete(archive, at);
            throw ZipError("cannot add '" + entry.Name + "': " + text);
        }
    } catch (const std::exception& e) {
        engine::LogError(std::string("[ZipUtility.ZipFile]: ") + e.what());
        return false;
    }
    // At this point the entry is registered; its data is read later, in zip_close.
    if (_zipCallback) _zipCallback->OnPostZip(entry);
    return true;
}

bool ZipUtility::ZipDirectory(const fs::path& _path, const std::string& _parentRelPath,
                              ZipOutput& _zipOutputStream, ZipCallback* _zipCallback)
{
    std::string folderName = FolderName(_path);
    // A listed folder F gives "F" and its subfolder s gives "F/s"; the folder entries add a
    // trailing slash.
    std::string childPath = _parentRelPath.empty() ? folderName : _parentRelPath + "/" + folderName;
    ZipEntry entry{childPath + "/", _zipOutputStream.time, 0, true};
    std::vector<fs::path> subfolders;
    fs::path real;
    try {
        if (_zipCallback && !_zipCallback->OnPreZip(entry)) return true;
        real = fs::canonical(_path);
        auto& walking = _zipOutputStream.folders;
        // `walking` holds only the folders above this one, so a link back to a parent is refused,
        // while a folder reached twice by separate branches is packed twice. A refusal fails the
        // whole zip, as false is handed up through each level.
        if (std::find(walking.begin(), walking.end(), real) != walking.end())
            throw ZipError(_path.string() + " leads back into a folder being zipped");
        zip_int64_t index = zip_dir_add(_zipOutputStream.archive, entry.Name.c_str(), ZIP_FL_ENC_GUESS);
        if (index < 0 || zip_file_set_mtime(_zipOutputStream.archive, static_cast<zip_uint64_t>(index),
                                            _zipOutputStream.time, 0) != 0)
            throw ZipError("cannot add '" + entry.Name + "': " + zip_strerror(_zipOutputStream.archive));

        // Sorted, so that the same tree always gives the same archive.
        std::vector<fs::directory_entry> children{fs::directory_iterator(_path), fs::directory_iterator()};
        std::sort(children.begin(), children.end());
        for (const auto& child : children) {
            std::error_code ec;
            // Follows links, so a link to a folder is walked like a folder. Subfolders wait until
            // the files here are added.
            if (child.is_directory(ec)) {
                subfolders.push_back(child.path());
                continue;
            }
            std::string full = child.path().string();
            engine::LogInfo(full);
            if (IsNeverPacked(full)) continue;
            // Compares the files themselves and not their names, so the output is also recognised
            // through a link.
            if (!_zipOutputStream.realPath.empty() &&
                fs::equivalent(child.path(), _zipOutputStream.realPath, ec))
                continue;
            // The result is dropped on purpose: a file that cannot be added is logged and left
            // out, and the rest of the folder goes on.
            ZipFile(child.path(), childPath, _zipOutputStream, _zipCallback);
        }
    } catch (const std::exception& e) {
        engine::LogError(std::string("[ZipUtility.ZipDirectory]: ") + e.what());
        return false;
    }
    // Pushed only around the recursion and popped on both ways out, so that sibling folders do not
    // see each other as parents.
    _zipOutputStream.folders.push_back(real);
    for (const auto& subfolder : subfolders) {
        if (!ZipDirectory(subfolder, childPath, _zipOutputStream, _zipCallback)) {
            _zipOutputStream.folders.pop_back();
            return false;
        }
    }
    _zipOutputStream.folders.pop_back();
    if (_zipCallback) _zipCallback->OnPostZip(entry);
    return true;
}

} // namespace tilehost::host
