#pragma once
// Raised when an archive cannot be read: damaged, truncated, or a missing or wrong password.
#include "engine/core/Error.h"

namespace tilehost::host {

class ZipError : public tilehost::Error {
  public:
    using tilehost::Error::Error;
};

} // namespace tilehost::host
