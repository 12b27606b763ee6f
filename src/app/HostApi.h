#pragma once
// The script-visible surface as text, from the same registrations every game environment gets.
#include <string>

namespace tilehost::app {

// The listing `tilehost api` prints.
std::string HostApiListing();
// Annotations for the Lua language server (`tilehost api --luals FILE`, `tilehost new`).
std::string HostApiAnnotations();

} // namespace tilehost::app
