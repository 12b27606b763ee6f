#pragma once
// Whole-file reads for the few places that load a file at once (scenes, settings, scripts).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tilehost::engine {

// All bytes of a regular file; throws tilehost::Error naming the file when it cannot be read or
// is anything else (a FIFO, a device, a folder), without waiting on it.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
// The same, as text.
std::string ReadFileText(const std::filesystem::path& path);

} // namespace tilehost::engine
