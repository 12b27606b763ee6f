#pragma once
// Writes the entries of an open archive into one folder, never outside it.
#include "host/resources/zip/ZipEntry.h"

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <functional>

namespace tilehost::host {

class ZipExtractor {
  public:
    enum class Result { Failed, Folder, File };

    // `root` is the output folder's canonical path; `byteBudget` bounds the file data written by
    // all Extract calls together (0: none).
    ZipExtractor(zip_t* archive, std::filesystem::path root, std::uint64_t byteBudget = 0);

    // Extracts entry `index` (described by `entry`). Logs and returns Failed when the entry cannot
    // be written or would land outside the output folder; throws ZipError when the archive cannot
    // be read (damaged data, a missing or wrong password, sizes that disagree with the data).
    Result Extract(zip_uint64_t index, const ZipEntry& entry);

  private:
    using Sink = std::function<void(const char*, std::size_t)>;

    // Creates the folders of `relative` one by one; a link already on disk may only lead inside.
    std::filesystem::path MakeFolders(const std::filesystem::path& relative) const;
    bool IsInside(const std::filesystem::path& real) const;
    bool IsSymlinkEntry(zip_uint64_t index) const;
    void ReadEntry(zip_uint64_t index, const ZipEntry& entry, const Sink& sink) const;

    zip_t* m_archive;
    std::filesystem::path m_root; // canonical
    std::uint64_t m_budget;
    std::uint64_t m_written = 0;
};

} // namespace tilehost::host
