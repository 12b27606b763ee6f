#pragma once
// A libzip source that reads an archive from a readable stream.
#include <zip.h>

#include <istream>
#include <memory>

namespace tilehost::host {

class ZipStreamSource {
  public:
    // Takes the stream; it is closed (destroyed) when libzip frees the source. A stream that cannot
    // seek is read into memory first, since an archive's directory sits at its end.
    // Throws ZipError when the stream cannot be read or libzip refuses.
    static zip_source_t* Create(std::unique_ptr<std::istream> stream);
};

} // namespace tilehost::host
