#pragma once
// Whole-file reads for the few places that load a file at once (scenes, settings, scripts).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tilehost::engine {

// All bytes of a regular file; throws tilehost::Error naming the file when it cannot be read or
// is anything else (a FIFO, a device, a folder), without waiting on it.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
// The same, as text.
std::string ReadFileText(const std::filesystem::path& path);

// Writes `bytes` beside `path` and renames them over it, so a failed write never leaves half a
// file and keeps the one that was there. Throws tilehost::Error naming the file.
void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Whether `path` is `folder` or lies below it, compared name by name (never as a text prefix:
// "/data/files2" is not within "/data/files"). Both should be canonical already.
bool IsWithinFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

} // namespace tilehost::engine
