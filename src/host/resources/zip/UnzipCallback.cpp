/*
 * Supplies the default unzip observer, which accepts each entry and ignores the notifications.
 */
#include "host/resources/zip/UnzipCallback.h"

namespace tilehost::host {

bool UnzipCallback::OnPreUnzip(const ZipEntry&)
{
    return true;
}

void UnzipCallback::OnPostUnzip(const ZipEntry&) {}

void UnzipCallback::OnFinished(bool) {}

} // namespace tilehost::host
