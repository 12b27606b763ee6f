#pragma once
// An UnzipCallback whose behaviour is the script functions assigned to its fields; empty ones are skipped.
#include "host/resources/zip/UnzipCallback.h"

namespace tilehost::host {

class UnzipLuaCallback : public UnzipCallback {
  public:
    BOOL_ZipEntryDelegate OnPreUnzipCB;
    std::function<void(const ZipEntry&)> OnPostUnzipCB;
    std::function<void(bool)> OnFinishedCB;

    bool OnPreUnzip(const ZipEntry& _entry) override;
    void OnPostUnzip(const ZipEntry& _entry) override;
    void OnFinished(bool _result) override;
};

} // namespace tilehost::host
