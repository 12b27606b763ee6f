/*
 * Turns the text of a flag into a range-checked number, or throws an error that quotes it.
 */
#include "app/FlagValues.h"

#include "engine/core/Error.h"

#include <cstdlib>

namespace tilehost::app {

double ParseNumber(const std::string& flag, const std::string& text, double min)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The negated comparison also rejects NaN, which strtod accepts. "12px" fails because parsing
    // stops at the p.
    if (text.empty() || *end != '\0' || !(value >= min) || value > 1e9)
        throw Error(flag + " needs a number of at least " + std::to_string(static_cast<int>(min)) +
                    ", got '" + text + "'");
    return value;
}

} // namespace tilehost::app
