#pragma once
// A libzip data source for one file on disk, read only when the archive is written.
#include <zip.h>

#include <cstdint>
#include <ctime>
#include <filesystem>

namespace tilehost::host {

class ZipFileSource {
  public:
    // A new source (libzip owns it once added to an archive). Its stat reports `mtime`, so the
    // entry's time and the traditional password check byte derived from it agree. Reading fails
    // if the file no longer holds exactly `size` bytes. Throws ZipError when libzip refuses.
    static zip_source_t* Create(const std::filesystem::path& path, std::uint64_t size, std::time_t mtime,
                                std::uint32_t mode);
};

} // namespace tilehost::host
