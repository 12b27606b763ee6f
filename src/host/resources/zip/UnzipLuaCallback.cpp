/*
 * Forwards each unzip event to the script function held in the matching field; without a filter
 * function, each entry is extracted.
 */
#include "host/resources/zip/UnzipLuaCallback.h"

namespace tilehost::host {

bool UnzipLuaCallback::OnPreUnzip(const ZipEntry& _entry)
{
    return OnPreUnzipCB ? OnPreUnzipCB(_entry) : true;
}

void UnzipLuaCallback::OnPostUnzip(const ZipEntry& _entry)
{
    if (OnPostUnzipCB) OnPostUnzipCB(_entry);
}

void UnzipLuaCallback::OnFinished(bool _result)
{
    if (OnFinishedCB) OnFinishedCB(_result);
}

} // namespace tilehost::host
