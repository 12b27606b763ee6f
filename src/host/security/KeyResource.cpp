/*
 * Reads key texts through one process-wide loader, which has to be installed before the first
 * load; installing another replaces it, and an empty one makes loads throw again.
 */
#include "host/security/KeyResource.h"

#include "engine/core/Error.h"

namespace tilehost::host {

void KeyResource::SetTextLoader(TextLoader loader)
{
    s_loader = std::move(loader);
}

std::string KeyResource::LoadText(const std::string& path, std::string_view caller)
{
    if (!s_loader)
        throw Error(std::string(caller) + ": no resource loader is installed to read '" + path + "'");
    std::optional<std::string> text = s_loader(path);
    if (!text)
        throw Error(std::string(caller) + ": resource '" + path + "' is missing or has no text component");
    return std::move(*text);
}

} // namespace tilehost::host
