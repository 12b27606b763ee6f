#include "engine/core/Files.h"

#include "engine/core/Error.h"

#include <fstream>

namespace tilehost::engine {

namespace {
template <class Buffer> Buffer ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!in || error) throw Error("cannot read \"" + path.string() + "\"");
    Buffer buffer(size, {});
    if (size > 0 && !in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(size)))
        throw Error("cannot read \"" + path.string() + "\"");
    return buffer;
}
} // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path)
{
    return ReadAll<std::vector<std::uint8_t>>(path);
}

std::string ReadFileText(const std::filesystem::path& path)
{
    return ReadAll<std::string>(path);
}

} // namespace tilehost::engine
