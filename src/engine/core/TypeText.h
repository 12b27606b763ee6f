#pragma once
// Readable C++ type names, for error texts and listings.
#include <string>
#include <typeinfo>

namespace tilehost::engine {

// The demangled name of `type` ("std::vector<int>"); the raw name where it cannot be demangled.
std::string DemangledName(const std::type_info& type);

} // namespace tilehost::engine
