#pragma once
// The one base of every error tilehost raises; messages say what was wrong and with which input.
#include <stdexcept>
#include <string>

namespace tilehost {

class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace tilehost
