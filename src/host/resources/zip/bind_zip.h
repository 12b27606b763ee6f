#pragma once
// The script surface of the zip archive utility.
namespace tilehost::lua {
class Registry;
}

namespace tilehost::host {

// Registers ZipUtility, its callbacks and ZipEntry under Host.ZipUtility.
void BindZip(lua::Registry& r);

} // namespace tilehost::host
