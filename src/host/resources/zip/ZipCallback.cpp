/*
 * Supplies the default zip observer, which accepts each entry and ignores the notifications.
 */
#include "host/resources/zip/ZipCallback.h"

namespace tilehost::host {

bool ZipCallback::OnPreZip(const ZipEntry&)
{
    return true;
}

void ZipCallback::OnPostZip(const ZipEntry&) {}

void ZipCallback::OnFinished(bool) {}

} // namespace tilehost::host
