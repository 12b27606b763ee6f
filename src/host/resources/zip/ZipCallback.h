#pragma once
// Observer of a zip in progress: may skip entries, sees each one written and the end result.
#include "host/resources/zip/ZipEntry.h"

namespace tilehost::host {

class ZipCallback {
  public:
    virtual ~ZipCallback() = default;
    // Before an entry is written; false skips it (a folder with everything below it).
    virtual bool OnPreZip(const ZipEntry& _entry);
    virtual void OnPostZip(const ZipEntry& _entry);
    // Exactly once per zip, with its result.
    virtual void OnFinished(bool _result);
};

} // namespace tilehost::host
