#pragma once
// Packs files and folders into zip archives and unpacks archives into folders, synchronously.
#include "host/resources/zip/UnzipCallback.h"
#include "host/resources/zip/UnzipLuaCallback.h"
#include "host/resources/zip/ZipCallback.h"
#include "host/resources/zip/ZipEntry.h"
#include "host/resources/zip/ZipError.h"
#include "host/resources/zip/ZipLuaCallback.h"

#include <zip.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace tilehost::host {

// Every entry gets the same time and deflate level 6; ".meta" and ".DS_Store" files are never
// packed. Results are a bool plus exactly one OnFinished on the callback, when one is given.
// An absent list or byte array is a null pointer; an empty password means none.
class ZipUtility {
  public:
    using ZipCallback = host::ZipCallback;
    using UnzipCallback = host::UnzipCallback;
    using ZipLuaCallback = host::ZipLuaCallback;
    using UnzipLuaCallback = host::UnzipLuaCallback;

    static constexpr const char* kEntryTimeText = "2017-12-01 00:00:00";
    static constexpr int kCompressionLevel = 6;

    // The most one unzip writes: bytes of file data (1 GiB by default) and entries (20,000), far
    // above a game's resource packs and far below what fills a phone. An archive whose central
    // directory claims more is refused before anything is written; data beyond the claims never
    // reaches the disk. Either way the unzip fails as any unzip does: a log line and
    // OnFinished(false), the entry being written removed. 0 lifts a limit.
    static inline std::uint64_t s_maxUnzipBytes = std::uint64_t{1} << 30;
    static inline std::uint64_t s_maxUnzipEntries = 20000;

    // The time stamped on every entry written (local time, as zip entries keep it).
    static std::time_t EntryTime();

    // Packs the listed files and folders into a new archive at `_outputPathName`. A top-level file is
    // stored as "/name", a folder F as "F/", its files as "F/name" before its subfolders "F/S/".
    static bool Zip(const std::vector<std::string>* _fileOrDirectoryArray, const std::string& _outputPathName,
                    const std::string& _password, ZipCallback* _zipCallback);
    static bool ZipByLua(const std::vector<std::string>* _fileOrDirectoryArray,
                         const std::string& _outputPathName, const std::string& _password,
                         ZipLuaCallback* _zipCallback);

    // Unpacks the archive file into `_outputPath`. Every failure, a damaged archive or a wrong password
    // included, is logged and gives false.
    static bool UnzipFile(const std::string& _filePathName, const std::string& _outputPath,
                          const std::string& _password, UnzipCallback* _unzipCallback);
    // Unpacks an archive held in memory. A damaged archive or a wrong password raises ZipError
    // (after OnFinished(false)).
    static bool UnzipFile(const std::vector<std::uint8_t>* _fileBytes, const std::string& _outputPath,
                          const std::string& _password, UnzipCallback* _unzipCallback);
    // Unpacks from a stream, which is closed at the end; reader errors raise ZipError as above.
    static bool UnzipFile(std::unique_ptr<std::istream> _inputStream, const std::string& _outputPath,
                          const std::string& _password, UnzipCallback* _unzipCallback);
    static bool UnzipFileByLua(const std::string& _filePathName, const std::string& _outputPath,
                               const std::string& _password, UnzipLuaCallback* _unzipCallback);
    static bool UnzipFileByLua(const std::vector<std::uint8_t>* _fileBytes, const std::string& _outputPath,
                               const std::string& _password, UnzipLuaCallback* _unzipCallback);

  private:
    struct ZipOutput;

    static bool ZipFile(const std::filesystem::path& _filePathName, const std::string& _parentRelPath,
                        ZipOutput& _zipOutputStream, ZipCallback* _zipCallback);
    static bool ZipDirectory(const std::filesystem::path& _path, const std::string& _parentRelPath,
                             ZipOutput& _zipOutputStream, ZipCallback* _zipCallback);
    static bool Finish(ZipOutput& _zipOutputStream, ZipCallback* _zipCallback);

    // The stream form's body over any libzip source (which it frees); sets `_finished` once
    // OnFinished has been reported.
    static bool UnzipSource(zip_source_t* _source, const std::string& _outputPath,
                            const std::string& _password, UnzipCallback* _unzipCallback, bool& _finished);
};

} // namespace tilehost::host
