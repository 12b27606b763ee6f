#pragma once
// MD5 digests of bytes and files, as lowercase hexadecimal text.
#include "host/core/Common.h"

#include <cstdint>
#include <string>

namespace tilehost::host {

class Crypto {
  public:
    // MD5 of the first `count` bytes. Throws tilehost::Error when count is negative or larger
    // than the buffer.
    static std::string MD5ByStrLen(ByteView inputBytes, std::int32_t count);
    // MD5 of the whole file, opened for reading only. Throws tilehost::Error when it cannot be read.
    static std::string MD5File(const std::string& filePath);
};

} // namespace tilehost::host
