/*
 * Prepares input files for the bundle tests and reads results back. Fixture bytes come from the
 * source tree under TILEHOST_SOURCE_DIR, and the WriteFile overloads place them, or literal text,
 * in a game folder. WriteRawZip goes straight to libzip, so a test can produce archives that the
 * bundle builder would refuse to write.
 */
#pragma once
// Small game folders and raw archives for the bundle tests.
#include "engine/assets/TempDir.h"
#include "engine/core/Files.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace tilehost::test {

inline std::vector<std::uint8_t> AssetFixture(const std::string& file)
{
    return engine::ReadFileBytes(std::string(TILEHOST_SOURCE_DIR) + "/tests/engine/assets/fixtures/" + file);
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    // Missing parent folders are made first, because an ofstream does not create them and would
    // fail without an exception.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// A zip archive of exactly these entries, in order, written by libzip without our checks.
inline void WriteRawZip(const std::filesystem::path& path,
                        const std::vector<std::pair<std::string, std::string>>& entries)
{
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const auto& [name, bytes] : entries) {
        // The last argument 0 leaves the bytes with the caller. libzip reads them only in
        // zip_close, so entries must stay alive until then.
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    }
    zip_close(zip);
}

inline std::string ReadText(const std::filesystem::path& path)
{
    return engine::ReadFileText(path);
}

} // namespace tilehost::test
