#pragma once
// Test support: a temporary folder, files in it, and the openssl command line as a second opinion.
#include "engine/core/Error.h"
#include "host/core/Common.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace tilehost::host::test {

class TempFolder {
  public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tilehost-security-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string File(const std::string& name) const { return (m_path / name).string(); }

  private:
    std::filesystem::path m_path;
};

inline void WriteFile(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary);
    out << data;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a command built only from our own paths and hex digits; returns its standard output and
// fails the test when it exits with an error.
inline std::string Run(const std::string& command)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    std::array<char, 4096> buffer;
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
}

inline ByteView AsBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Random well-formed UTF-8 text of `count` code points, mixing ASCII with 2-, 3- and 4-byte forms.
inline std::string RandomText(std::mt19937& rng, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        switch (rng() % 4) {
        case 0:
            out += "\xC3\xA9";
            break;
        case 1:
            out += "\xE4\xB8\x96";
            break;
        case 2:
            out += "\xF0\x9F\x98\x80";
            break;
        default:
            out += static_cast<char>(0x20 + rng() % 0x5F);
            break;
        }
    }
    return out;
}

} // namespace tilehost::host::test
