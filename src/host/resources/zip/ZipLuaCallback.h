#pragma once
// A ZipCallback whose behaviour is the script functions assigned to its fields; empty ones are skipped.
#include "host/resources/zip/ZipCallback.h"

namespace tilehost::host {

class ZipLuaCallback : public ZipCallback {
  public:
    BOOL_ZipEntryDelegate OnPreZipCB;
    std::function<void(const ZipEntry&)> OnPostZipCB;
    std::function<void(bool)> OnFinishedCB;

    bool OnPreZip(const ZipEntry& _entry) override;
    void OnPostZip(const ZipEntry& _entry) override;
    void OnFinished(bool _result) override;
};

} // namespace tilehost::host
