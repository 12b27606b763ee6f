/*
 * Forwards each zip event to the script function held in the matching field; without a filter
 * function, each entry is packed.
 */
#include "host/resources/zip/ZipLuaCallback.h"

namespace tilehost::host {

bool ZipLuaCallback::OnPreZip(const ZipEntry& _entry)
{
    return OnPreZipCB ? OnPreZipCB(_entry) : true;
}

void ZipLuaCallback::OnPostZip(const ZipEntry& _entry)
{
    if (OnPostZipCB) OnPostZipCB(_entry);
}

void ZipLuaCallback::OnFinished(bool _result)
{
    if (OnFinishedCB) OnFinishedCB(_result);
}

} // namespace tilehost::host
