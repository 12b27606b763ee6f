/*
 * Reads a std::any as a number by trying one arithmetic type after another.
 */
#include "engine/core/AnyNumber.h"

namespace tilehost::engine {

namespace {
template <class... N> std::optional<long double> NumberAs(const std::any& value)
{
    std::optional<long double> out;
    auto attempt = [&]<class T>() {
        if (const T* n = std::any_cast<T>(&value); n && !out) out = static_cast<long double>(*n);
    };
    (attempt.template operator()<N>(), ...);
    return out;
}
} // namespace

std::optional<long double> NumberOf(const std::any& value)
{
    // any_cast wants the exact stored type: a short is not found as an int, so each width has to
    // be listed. An empty value matches none.
    return NumberAs<int, long, long long, unsigned, unsigned long, unsigned long long, short, unsigned short,
                    signed char, unsigned char, float, double, long double>(value);
}

bool HoldsFloatingPoint(const std::any& value)
{
    const std::type_info& t = value.type();
    return t == typeid(double) || t == typeid(float) || t == typeid(long double);
}

} // namespace tilehost::engine
