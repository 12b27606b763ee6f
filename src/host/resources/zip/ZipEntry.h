#pragma once
// What the zip callbacks see of one archive entry.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace tilehost::host {

// One entry of an archive being written or read. Names use "/"; a trailing "/" marks a folder.
struct ZipEntry {
    std::string Name;
    std::time_t ModificationTime = 0; // seconds since the epoch
    std::uint64_t Size = 0;           // uncompressed bytes; 0 for folders
    bool IsDirectory = false;
};

// A script's entry filter: false skips the entry.
using BOOL_ZipEntryDelegate = std::function<bool(const ZipEntry&)>;

} // namespace tilehost::host
