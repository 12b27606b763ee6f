#pragma once
// The number an untyped value holds, whatever arithmetic type it was stored as: untyped values
// come from scripts (integers and doubles) and from host code (any width), and both sides read
// them back as the type they need.
#include <any>
#include <optional>

namespace tilehost::engine {

// The value of `value` when it holds an arithmetic type other than bool; nothing otherwise.
std::optional<long double> NumberOf(const std::any& value);

// Whether `value` holds a floating-point number.
bool HoldsFloatingPoint(const std::any& value);

} // namespace tilehost::engine
