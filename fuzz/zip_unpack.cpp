// Unpacks arbitrary bytes as an archive: it must fail cleanly or succeed, and never write outside
// its output folder.
#include "host/resources/zip/ZipUtility.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using tilehost::host::ZipError;
using tilehost::host::ZipUtility;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fs::path work =
        fs::temp_directory_path() / ("tilehost-fuzz-zip-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "out");
    std::vector<std::uint8_t> bytes(data, data + size);
    try {
        ZipUtility::UnzipFile(&bytes, (work / "out").string(), "secret", nullptr);
    } catch (const ZipError&) {
        // a damaged archive: the expected answer to most inputs
    }
    for (const auto& entry : fs::directory_iterator(work))
        if (entry.path().filename() != "out") std::abort(); // something escaped the output folder
    fs::remove_all(work);
    return 0;
}
