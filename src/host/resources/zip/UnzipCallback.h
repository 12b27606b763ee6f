#pragma once
// Observer of an unzip in progress: may skip entries, sees each file extracted and the end result.
#include "host/resources/zip/ZipEntry.h"

namespace tilehost::host {

class UnzipCallback {
  public:
    virtual ~UnzipCallback() = default;
    // Before an entry is extracted; false passes over it.
    virtual bool OnPreUnzip(const ZipEntry& _entry);
    // After a file (never a folder) has been extracted.
    virtual void OnPostUnzip(const ZipEntry& _entry);
    // Exactly once per unzip, with its result.
    virtual void OnFinished(bool _result);
};

} // namespace tilehost::host
