#include "host/messaging/EventAction.h"

#include "engine/core/Log.h"

namespace tilehost::host::detail {

void ThrowListenerType(const std::type_info& got, const std::string& expected)
{
    throw EventTypeError("listener of type " + TypeName(got) + " given to an event of " + expected);
}

void ThrowArgumentType(int position, const std::type_info& got, const std::string& expected)
{
    throw EventTypeError("emit argument " + std::to_string(position) + " is " + TypeName(got) + ", " +
                         expected + " expected");
}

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
    return NumberAs<int, long, long long, unsigned, unsigned long, unsigned long long, short, unsigned short,
                    signed char, unsigned char, float, double>(value);
}

void LogSkippedListener(const std::string& name)
{
    engine::LogWarning("[EventAction.Emit]: listener " + name + " removed: its script environment is gone");
}

} // namespace tilehost::host::detail
