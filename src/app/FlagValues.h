#pragma once
// Values of command-line flags, read the same way by every command.
#include <string>

namespace tilehost::app {

// The number `text` given to `flag`: at least `min` and at most 1e9, else an error naming both.
double ParseNumber(const std::string& flag, const std::string& text, double min);

} // namespace tilehost::app
